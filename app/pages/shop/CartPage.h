#pragma once
// The cart (opened with openCart()): a title bar and a body at most 800 wide, centred:
// the items, and below them the total with "Proceed to payment". A signed-out user gets
// the sign-in screen in the items' place and, once signed in, the cart. Closes with true
// when a payment made from it was confirmed.

#include "main/Screen.h"

#include <QList>
#include <QPointer>

class AccountGate;
class ApiState;
class AppBar;
class CartItemWidget;
class CartPageState;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SimpleButton;

class CartPage : public Screen {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;

    explicit CartPage(QWidget *parent = nullptr);
    void rebuild() override;

    CartPageState *state() const { return m_state; }
    AccountGate *gate() const { return m_gate; }
    // The column holding the items and the total row.
    QWidget *column() const { return m_column; }
    QLabel *totalLabel() const { return m_total; }
    SimpleButton *proceedButton() const { return m_proceed; }
    // The rows shown now.
    QList<CartItemWidget *> rows() const;
    // The list area's error text; empty when none shows.
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The items' area the gate shows once the first listing answered.
    QWidget *makeList(const ApiState &answer);
    void showList();
    void showTotal();
    void proceed();

    CartPageState *m_state;
    AppBar *m_bar;
    QHBoxLayout *m_centring;
    QWidget *m_column;
    AccountGate *m_gate;
    QWidget *m_totalRow;
    QLabel *m_total;
    SimpleButton *m_proceed;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_listBody;
    bool m_orderOpen = false;
};
