#pragma once
// The settings menu's controller: logs out or deletes the account and, once the
// server agreed, forgets the session (token and current project) before it says
// where the user goes next.

#include "common/ScreenState.h"

#include <QCoro/QCoroTask>

class ApiPostBloc;
class ApiState;
struct ApiErrorState;

class SettingMenuState : public ScreenState {
    Q_OBJECT
public:
    explicit SettingMenuState(QObject *parent = nullptr);

    // The requests; the screen asks the user first.
    void logout();
    void deleteAccount();

    // The last logout's failure; null unless it failed.
    const ApiErrorState *logoutError() const;
    // The last deletion's failure; null unless it failed.
    const ApiErrorState *deleteError() const;

signals:
    // The session is forgotten: the main screen is made again at location, and message
    // says why.
    void sessionEnded(const QString &location, const QString &message);

private:
    void onState(const ApiState &state, const QString &location, const QString &message);
    // Token and current project leave the store, so nothing asked for next carries the
    // ended session.
    static QCoro::Task<> forgetSession();

    ApiPostBloc *m_logout;
    ApiPostBloc *m_delete;
};
