#include "RegisterState.h"

#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"
#include "generated/S.h"

RegisterState::RegisterState(QObject *parent)
    : ScreenState(parent)
    , m_bloc(new ApiRegBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &RegisterState::onState);
}

bool RegisterState::waiting() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void RegisterState::submit(const QString &login, const QString &pass, const QString &repeat,
                           const QString &email, const QString &name, const QString &country) {
    m_bloc->add(ApiRegisterEvent(login, pass, repeat, email, name, country));
}

void RegisterState::onState(const ApiState &state) {
    if (const auto *error = state.get<ApiErrorState>()) {
        // Refusals name their reason; for a failed server the layer has already shown what
        // it said, and this adds the general text so that the user never sees nothing.
        const bool serverFailed = error->statusCode && *error->statusCode >= 500 && *error->statusCode < 600;
        const QString text = serverFailed || error->message.startsWith(u'!')
                                 ? ExceptionText::standardExceptionTextError(QStringLiteral("other"))
                                 : error->message;
        tell(text, 4);
        return;
    }
    if (state.is<ApiRegisterSuccessfulState>()) {
        tell(S::of(nullptr).register_(), 3, SnackKind::Success);
        emit registered();
    }
}
