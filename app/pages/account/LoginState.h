#pragma once
// The sign-in screen's controller: sends user name and password, says whether a
// sign-in is under way or done, and tells why one failed.

#include "common/ScreenState.h"

class ApiLoginBloc;
class ApiState;
struct ApiErrorState;

class LoginState : public ScreenState {
    Q_OBJECT
public:
    explicit LoginState(QObject *parent = nullptr);

    // A sign-in is under way.
    bool waiting() const;
    // Signed in: the token is stored and the screen is on its way out.
    bool signedIn() const;
    // The last sign-in's failure; null unless the last one failed.
    const ApiErrorState *error() const;

    // Signs in; ignored while one is under way or after success.
    void submit(const QString &login, const QString &pass);

signals:
    // waiting() or signedIn() changed, or a sign-in failed.
    void changed();
    // The user is signed in (emitted once, after changed()).
    void signedInNow();

private:
    void onState(const ApiState &state);

    ApiLoginBloc *m_bloc;
};
