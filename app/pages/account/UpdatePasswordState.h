#pragma once
// The controller of step 3 of password recovery: sets the new password with the
// one-time token of the code check, refuses two different texts, and tells what
// the server answered.

#include "common/ScreenState.h"

class ApiPostBloc;
class ApiState;

class UpdatePasswordState : public ScreenState {
    Q_OBJECT
public:
    explicit UpdatePasswordState(const QString &token, QObject *parent = nullptr);

    // A change is under way.
    bool waiting() const;

    // Asks the server to set pass when repeat matches it; ignored while a change runs.
    void restoreAccess(const QString &pass, const QString &repeat);

signals:
    // waiting() changed.
    void changed();
    // The server confirmed the new password: the recovery is over.
    void passwordChanged();

private:
    void onState(const ApiState &state);

    QString m_token;
    ApiPostBloc *m_bloc;
    // What went out, masked should the answer echo it.
    QStringList m_sent;
};
