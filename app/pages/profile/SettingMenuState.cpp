/*
 * Each request runs through its own ApiPostBloc, so a failed logout and a failed deletion are kept
 * apart for the two error getters. The constructor ties each bloc to its destination and message,
 * and both end in onState. Success clears the stored session and then emits sessionEnded; an error
 * becomes a notice.
 */
#include "SettingMenuState.h"

#include "api/ApiPostBloc.h"
#include "api/TokenStore.h"
#include "api/endpoints/User.h"
#include "classes/StoreHelpers.h"
#include "generated/S.h"
#include "main/Routes.h"

#include <QCoro/QCoroTask>

SettingMenuState::SettingMenuState(QObject *parent)
    : ScreenState(parent)
    , m_logout(new ApiPostBloc(this))
    , m_delete(new ApiPostBloc(this)) {
    connect(m_logout, &ApiBloc::stateChanged, this,
            [this](const ApiState &state) { onState(state, Locations::index(), S::of(nullptr).o_logout()); });
    connect(m_delete, &ApiBloc::stateChanged, this, [this](const ApiState &state) {
        onState(state, Locations::home(), S::of(nullptr).o_remove_account());
    });
}

void SettingMenuState::logout() {
    m_logout->add(Endpoints::User::logout());
}

void SettingMenuState::deleteAccount() {
    m_delete->add(Endpoints::User::deleteAccount());
}

const ApiErrorState *SettingMenuState::logoutError() const {
    return m_logout->state().get<ApiErrorState>();
}

const ApiErrorState *SettingMenuState::deleteError() const {
    return m_delete->state().get<ApiErrorState>();
}

void SettingMenuState::onState(const ApiState &state, const QString &location, const QString &message) {
    if (state.is<ApiSuccessfulState>()) {
        // Location and message are captured by value: the references end with this call, while the
        // store is cleared asynchronously. With this as context, nothing is emitted once the
        // object is gone.
        QCoro::connect(forgetSession(), this,
                       [this, location, message] { emit sessionEnded(location, message); });
    } else if (const auto *error = state.get<ApiErrorState>()) {
        tell(error->message, 3);
    }
}

QCoro::Task<> SettingMenuState::forgetSession() {
    co_await TokenStore::write(std::nullopt);
    co_await RemoveDataByKey(QStringLiteral("project_id"));
}
