#include "UpdatePasswordState.h"

#include "api/ApiPostBloc.h"
#include "api/ApiTransport.h"
#include "api/ExceptionText.h"
#include "api/endpoints/User.h"
#include "generated/S.h"

UpdatePasswordState::UpdatePasswordState(const QString &token, QObject *parent)
    : ScreenState(parent)
    , m_token(token)
    , m_bloc(new ApiPostBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &UpdatePasswordState::onState);
}

bool UpdatePasswordState::waiting() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void UpdatePasswordState::restoreAccess(const QString &pass, const QString &repeat) {
    // Enter in a field while the request runs sends nothing more.
    if (waiting())
        return;
    if (pass != repeat) {
        tell(S::of(nullptr).passwords_not_match(), 4);
        return;
    }
    m_sent = {m_token, pass, repeat};
    m_bloc->add(Endpoints::User::changeForgottenPassword(m_token, pass, repeat));
}

void UpdatePasswordState::onState(const ApiState &state) {
    emit changed();
    if (const auto *ok = state.get<ApiSuccessfulState>()) {
        // The answer is the user's only word on what happened; an echo of what was sent
        // stays masked.
        const QString text = ApiTransport::redact(ExceptionText::answerText(ok->json), m_sent);
        const bool changed = ok->json.value(QStringLiteral("data")) == QJsonValue(true);
        tell(text, 4, changed ? SnackKind::Success : SnackKind::Error);
        if (changed)
            emit passwordChanged();
    } else if (const auto *error = state.get<ApiErrorState>()) {
        tell(error->message, 4);
    }
}
