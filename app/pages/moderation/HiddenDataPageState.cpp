/*
 * Sends the hiding requests through one shared request object, so either kind blocks the other
 * while it runs. The outcome arrives in onState, which tells the user and passes a success on to
 * HiddenContent.
 */
#include "HiddenDataPageState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Moderation.h"
#include "generated/S.h"
#include "main/HiddenContent.h"

HiddenDataPageState::HiddenDataPageState(const QString &wayId, const QString &authorId, QObject *parent)
    : ScreenState(parent)
    , m_wayId(wayId)
    , m_authorId(authorId)
    , m_bloc(new ApiPostBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &HiddenDataPageState::onState);
}

bool HiddenDataPageState::waiting() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void HiddenDataPageState::hideWay() {
    if (!waiting())
        m_bloc->add(Endpoints::Moderation::hideWay(m_wayId));
}

// The request carries the way's id, not the author's; m_authorId is used only when the lists are
// told.
void HiddenDataPageState::hideAuthor() {
    if (!waiting())
        m_bloc->add(Endpoints::Moderation::hideAuthor(m_wayId));
}

void HiddenDataPageState::onState(const ApiState &state) {
    if (const auto *ok = state.get<ApiSuccessfulState>()) {
        // What was hidden is read from the answer, not remembered from the press. Any other info
        // value tells nothing, yet changed still goes out below.
        const QString info = ok->json.value(QStringLiteral("info")).toString();
        const S &s = S::of(nullptr);
        if (info == u"bUser") {
            tell(s.o_hidden_user(), 5, SnackKind::Success);
            HiddenContent::shared().authorHidden(m_wayId, m_authorId);
        } else if (info == u"bWay") {
            tell(s.o_hidden_way(), 5, SnackKind::Success);
            HiddenContent::shared().wayHidden(m_wayId);
        }
    } else if (const auto *error = state.get<ApiErrorState>()) {
        tell(error->message, 5);
    }
    emit changed();
}
