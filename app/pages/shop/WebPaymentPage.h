#pragma once
// The payment page of an order: a spinner while the payment is created, then, while the
// user pays in the browser, "Waiting for payment confirmation" with a link that opens the
// payment page again, or "Waiting for return to the app" while another program has the
// user. It closes itself with true once the server confirmed the payment; any way back
// closes it with nothing.

#include "main/Screen.h"

class AppBar;
class QLabel;
class Spinner;
class WebPaymentPageState;

class WebPaymentPage : public Screen {
    Q_OBJECT
public:
    explicit WebPaymentPage(const QString &orderId, QWidget *parent = nullptr);
    void rebuild() override;
    void goBack() override;

    QString orderId() const;
    WebPaymentPageState *state() const { return m_state; }
    // The waiting line ("Waiting for ..."), empty when none shows.
    QString statusText() const;
    // The failure shown in place of the page, empty when none.
    QString errorText() const;
    // The sentence ending in "click here"; shown while waiting in the application.
    QLabel *reopenLink() const { return m_reopen; }
    Spinner *spinner() const { return m_spinner; }
    QLabel *awayIcon() const { return m_awayIcon; }

private:
    void showState();
    void close();

    WebPaymentPageState *m_state;
    AppBar *m_bar;
    QLabel *m_status;
    QLabel *m_reopen;
    QLabel *m_awayIcon;
    QLabel *m_error;
    Spinner *m_spinner;
};
