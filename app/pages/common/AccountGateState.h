#pragma once
// The controller of an account gate: sends a request for the user's own data and
// says what it allows: wait, show the answer, sign in first (401 or the statuses a
// caller names), or show why it failed.

#include "api/ApiEvent.h"
#include "api/ApiState.h"
#include "common/ScreenState.h"

#include <QList>

class ApiGetBloc;

class AccountGateState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Waiting, Answered, SignedOut, Failed };

    AccountGateState(const ApiGetEvent &request, QList<int> signedOutStatuses, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // Once Answered: the success (ApiState::answer gives the record), or the failure of an
    // answer that came but was not the record the endpoint names.
    const ApiState &answer() const { return m_answer; }
    // Once Failed: the message and, when an answer came, its status ("message | 500").
    QString errorText() const { return m_errorText; }

    // Sends the request (again, when the server was slow).
    void load();

signals:
    // The phase changed (to Waiting again only from another phase).
    void changed();

private:
    void onState(const ApiState &state);

    ApiGetBloc *m_bloc;
    ApiGetEvent m_request;
    QList<int> m_signedOut;
    Phase m_phase = Phase::Waiting;
    ApiState m_answer;
    QString m_errorText;
};
