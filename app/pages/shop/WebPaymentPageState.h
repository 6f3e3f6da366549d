#pragma once
// The controller of the payment page: creates the payment for the order once, opens the
// payment service's page in the browser once, and asks the server whether the payment is
// confirmed every poll interval while the application is active. At most one question is
// under way: a tick that finds one unanswered sends nothing. Once the page is left
// (leave()) nothing more is sent and no answer is handled.
//
//   Creating --address--> Waiting (active: polling / away: not) --"succeeded"--> confirmed
//      |  \--other address--> AddressRefused (polling goes on)
//      |--"{error: 'confirmation'}"--> Confirming (one question at once, polling goes on)
//      \--other failure--> Failed (polling goes on)
//   any phase --leave()--> left: nothing sent, nothing handled

#include "common/ScreenState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class ApiPostBloc;
class ApiState;
class AppActivity;

class WebPaymentPageState : public ScreenState {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 5000;
    // What the server answers a new payment for an order whose payment already waits for
    // its confirmation; the form without quotes is the same refusal as a JSON object.
    static bool isConfirmationRefusal(const QString &message);

    enum class Phase {
        Creating,       // the payment is being created
        Waiting,        // the payment page was opened: waiting for the confirmation
        Confirming,     // refused as awaiting confirmation: asking whether it came
        AddressRefused, // the payment address is no web address: nothing was opened
        Failed,         // the creation failed: errorMessage()
    };

    // The interval of every page made afterwards (tests shorten it).
    static int pollInterval();
    static void setPollInterval(int ms);

    WebPaymentPageState(QString orderId, AppActivity &activity, int pollIntervalMs = pollInterval(),
                        QObject *parent = nullptr);

    QString orderId() const { return m_orderId; }
    Phase phase() const { return m_phase; }
    // The application is the one the user works in (else the payment page has it).
    bool active() const { return m_active; }
    bool polling() const { return m_timer.isActive(); }
    bool captureInFlight() const;
    // The payment address was opened (once, automatically).
    bool addressOpened() const { return m_opened; }
    QUrl paymentUrl() const { return m_url; }
    QString errorMessage() const { return m_error; }
    bool confirmed() const { return m_confirmed; }
    bool left() const { return m_left; }

    // Creates the payment (the first call only) and polls while the application is active.
    void start();
    // Opens the payment address again ("click here").
    void reopen();
    // The page goes: polling stops, nothing more is sent, answers are not looked at.
    void leave();

    ApiPostBloc *creationBloc() const { return m_creation; }
    ApiPostBloc *captureBloc() const { return m_capture; }

signals:
    void changed();
    // The server confirmed the payment (once).
    void paymentConfirmed();

private:
    void onCreation(const ApiState &state);
    void onCapture(const ApiState &state);
    void onActivity(bool active);
    void startPolling();
    void stopPolling();
    void sendCapture();
    void launch();

    QString m_orderId;
    QPointer<AppActivity> m_activity;
    ApiPostBloc *m_creation;
    ApiPostBloc *m_capture;
    QTimer m_timer;
    Phase m_phase = Phase::Creating;
    QUrl m_url;
    QString m_error;
    bool m_active;
    bool m_started = false;
    bool m_opened = false;
    bool m_confirmed = false;
    bool m_left = false;
};
