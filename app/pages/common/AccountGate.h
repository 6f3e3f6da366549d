#pragma once
// Shows what a request for the user's own data allows (AccountGateState): a spinner
// while it runs,
// the content made from the answer when it succeeds, the sign-in screen in place
// when the server says nobody is signed in (401, or the statuses a caller names),
// else the message and the status. The request goes out when the gate is made.
// An answer that came but is not the record its endpoint names still shows the
// content, which then finds no record in the state and makes do without it.

#include "api/ApiEvent.h"
#include "main/Screen.h"

#include <functional>

class AccountGateState;
class ApiState;

class AccountGate : public Screen {
    Q_OBJECT
public:
    // The state is the success (ApiState::answer gives the record) or the failure of an
    // answer that was not the record.
    using Content = std::function<QWidget *(const ApiState &answer)>;

    AccountGate(const ApiGetEvent &request, Content content, QWidget *parent = nullptr);
    AccountGate(const ApiGetEvent &request, Content content, QList<int> signedOutStatuses,
                QWidget *parent = nullptr);
    // The widget shown now (spinner, content, sign-in screen or error text).
    QWidget *current() const { return m_current; }
    AccountGateState *state() const { return m_state; }
    // A sign-in on the sign-in screen shown in place asks again here, so the content
    // follows (a pushed screen such as the cart); by default it goes to the main screen.
    void setAsksAgainOnSignIn(bool again) { m_asksAgainOnSignIn = again; }
    void rebuild() override;

signals:
    // The sign-in screen took the content's place.
    void signInShown();

private:
    void onChanged();
    // Replaces what is shown by widget.
    void showOnly(QWidget *widget);
    // The spinner, whose "Retry" sends the request again.
    QWidget *waitingBody();

    AccountGateState *m_state;
    Content m_content;
    QWidget *m_current = nullptr;
    bool m_asksAgainOnSignIn = false;
};
