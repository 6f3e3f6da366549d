#pragma once
// The payment order (opened with openOrder() from the cart): the server makes the order
// from the cart and the screen shows its number (with a copy button), the buyer, the
// platform, the goods, the total, the purchase terms and the payment button. Closes with
// true once a payment opened from it was confirmed.

#include "GetOrderState.h"
#include "main/Screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppBar;
class QVBoxLayout;
#include "controls/SimpleButton.h"

class GetOrder : public Screen {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;

    explicit GetOrder(QWidget *parent = nullptr);
    void rebuild() override;

    GetOrderState *state() const { return m_state; }
    // The body shown now (spinner, error text or the order).
    QWidget *body() const { return m_body; }
    // Once the order stands, else null.
    SimpleButton *paymentButton() const { return m_payment; }

    // Opens the terms' static page for the stored language.
    static QCoro::Task<> openTerms(GetOrderState::Terms terms);

private:
    void showBody();
    QWidget *orderBody(const OrderData &order);
    void pay();

    GetOrderState *m_state;
    AppBar *m_bar;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    QPointer<SimpleButton> m_payment;
    bool m_paying = false;
};
