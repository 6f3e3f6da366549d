/*
 * Checks and sends the complaint through one request object, whose state changes all come back to
 * onState. A notice is told for a missing reason, a success or an error.
 */
#include "ComplainPageState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Moderation.h"
#include "generated/S.h"

ComplainPageState::ComplainPageState(const QString &wayId, QObject *parent)
    : ScreenState(parent)
    , m_wayId(wayId)
    , m_bloc(new ApiPostBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &ComplainPageState::onState);
}

bool ComplainPageState::waiting() const {
    return m_bloc->state().is<ApiAwaitState>();
}

// Accepts 0 to 8; -1 is refused too, so a choice can be changed but not withdrawn.
void ComplainPageState::select(int reason) {
    if (reason < 0 || reason >= reasonCount || reason == m_selectID)
        return;
    m_selectID = reason;
    emit changed();
}

void ComplainPageState::send() {
    if (m_sent || waiting())
        return;
    if (m_selectID < 0) {
        tell(S::of(nullptr).data_not_fill(), 4);
        return;
    }
    m_bloc->add(Endpoints::Moderation::complain(m_wayId, m_selectID, m_text));
}

void ComplainPageState::onState(const ApiState &state) {
    if (state.is<ApiSuccessfulState>()) {
        // Set before the signals go out, so a send() called from a slot is already refused.
        m_sent = true;
        tell(S::of(nullptr).complain_success(), 5, SnackKind::Success);
        emit changed();
        emit sent();
        return;
    }
    if (const auto *error = state.get<ApiErrorState>())
        tell(error->message, 5);
    emit changed();
}
