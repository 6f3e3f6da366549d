#pragma once
// The controller of the two code pages (contact verification and the recovery
// code): the machine that has a code sent, the machine that checks a typed code,
// the flags the page draws from and the resend countdown.
//
// The countdown ticks through a ResendTicker, one second a tick; tests put in a
// ticker they drive by hand, so nobody waits a minute.

#include "common/ScreenState.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ApiBloc;
class ApiPostBloc;
class ApiState;

// A tick a second while started.
class ResendTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void tick();
};

// The real one: a one-second timer on the UI thread.
class SecondTicker final : public ResendTicker {
    Q_OBJECT
public:
    explicit SecondTicker(QObject *parent = nullptr);
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

private:
    QTimer m_timer;
};

class CodePageState : public ScreenState {
    Q_OBJECT
public:
    enum class Flow {
        Verify, // a signed-in user's contact: GET /user/verify, POST /user/verify
        Forgot, // password recovery: POST /user/forgot_email, POST /user/forgot_verify
    };
    static constexpr int kCodeLength = 6;
    static constexpr int kResendSeconds = 60;

    // contact: the kind of contact to verify ("Email") for Verify, the address typed for Forgot.
    CodePageState(Flow flow, const QString &contact, QObject *parent = nullptr);
    ~CodePageState() override;

    Flow flow() const { return m_flow; }
    QString type() const { return m_flow == Flow::Verify ? m_contact : QString(); }
    QString mail() const { return m_flow == Flow::Forgot ? m_contact : QString(); }
    // Where having a code sent stands: not asked yet, under way, failed (sendError() says
    // why), sent (the form stands).
    enum class Sending { NotAsked, Sending, Failed, Sent };
    Sending sending() const;
    QString sendError() const;
    // The machine that has a code sent.
    ApiBloc *sendBloc() const { return m_sendBloc; }
    ApiPostBloc *checkBloc() const { return m_checkBloc; }

    QString hiddenMail() const { return m_hiddenMail; } // where the code went, as the server says
    bool idle() const { return m_idle; }                // no check is running
    bool codeRefused() const { return m_codeRefused; }  // the cells show an error
    QString ons() const { return m_ons; }               // the last error word of a check
    int resendTimer() const { return m_resendTimer; }   // seconds until a resend is allowed

    // The message for an error word (empty for words without one).
    static QString getMessage(const QString &word);
    QString validatorMessage() const { return getMessage(m_ons); }

    // Has a code sent, in the interface language of this moment.
    void requestCode();
    // Every change of the typed code: an incomplete one clears the error, a complete one
    // is checked at once.
    void codeChanged(const QString &code);
    // Checks a complete code (Enter); ignored while a check runs or for an incomplete code.
    void submit(const QString &code);
    // A new code, at most once a minute.
    void resend();

    ResendTicker *ticker() const { return m_ticker; }
    // Replaces the countdown's ticker (taking it over); only while no countdown runs.
    void setTicker(ResendTicker *ticker);

signals:
    // The sending machine moved on: the page shows spinner, error or form.
    void sendChanged();
    // A flag or the countdown changed: the form redraws.
    void changed();
    // Verify: the code was right.
    void verified();
    // Forgot: the code was right; the one-time token for the new password.
    void tokenReceived(const QString &token);

private:
    void onSendState(const ApiState &state);
    void onCheckState(const ApiState &state);
    void onTick();

    Flow m_flow;
    QString m_contact;
    ApiBloc *m_sendBloc;
    ApiPostBloc *m_checkBloc;
    ResendTicker *m_ticker;
    QString m_hiddenMail;
    bool m_idle = true;
    bool m_codeRefused = false;
    QString m_ons;
    int m_resendTimer = 0;
};
