#include "LoginState.h"

#include "api/ApiLoginBloc.h"

LoginState::LoginState(QObject *parent)
    : ScreenState(parent)
    , m_bloc(new ApiLoginBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &LoginState::onState);
}

bool LoginState::waiting() const {
    return m_bloc->state().is<ApiAwaitState>();
}

bool LoginState::signedIn() const {
    return m_bloc->state().is<ApiLoginSuccessfulState>();
}

const ApiErrorState *LoginState::error() const {
    return m_bloc->state().get<ApiErrorState>();
}

void LoginState::submit(const QString &login, const QString &pass) {
    if (waiting() || signedIn())
        return;
    m_bloc->add(ApiLoginEvent(login, pass));
}

void LoginState::onState(const ApiState &state) {
    emit changed();
    if (const auto *error = state.get<ApiErrorState>()) {
        // 404 adds the state's text to the layer's own notice. When no answer came, or one
        // that could not be used, the layer showed nothing: the user still hears why.
        const bool noNotice = !error->statusCode || (*error->statusCode >= 200 && *error->statusCode < 300);
        if (error->statusCode == 404 || noNotice)
            tell(error->message, 4);
        return;
    }
    if (state.is<ApiLoginSuccessfulState>())
        emit signedInNow();
}
