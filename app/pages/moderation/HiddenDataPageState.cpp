#include "HiddenDataPageState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Moderation.h"
#include "generated/S.h"
#include "theme/SnackBar.h"

HiddenDataPageState::HiddenDataPageState(const QString &wayId, QObject *parent)
    : QObject(parent)
    , m_wayId(wayId)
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

void HiddenDataPageState::hideAuthor() {
    if (!waiting())
        m_bloc->add(Endpoints::Moderation::hideAuthor(m_wayId));
}

void HiddenDataPageState::onState(const ApiState &state) {
    if (const auto *ok = state.get<ApiSuccessfulState>()) {
        const QString info = ok->json.value(QStringLiteral("info")).toString();
        const S &s = S::of(nullptr);
        if (info == u"bUser")
            ShowSnackBar(s.o_hidden_user(), 5, SnackBarKind::Success);
        else if (info == u"bWay")
            ShowSnackBar(s.o_hidden_way(), 5, SnackBarKind::Success);
    } else if (const auto *error = state.get<ApiErrorState>()) {
        ShowSnackBar(error->message, 5);
    }
    emit changed();
}
