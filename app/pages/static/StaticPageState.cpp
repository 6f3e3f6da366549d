/*
 * Turns the request's states into a phase with its data and then emits changed. The phase and its
 * message or page are set before the signal, so a listener can read them straight away.
 */
#include "StaticPageState.h"

#include "api/ApiGetBloc.h"
#include "api/endpoints/Pages.h"
#include "common/Log.h"

StaticPageState::StaticPageState(QString pageId, QObject *parent)
    : QObject(parent)
    , m_pageId(std::move(pageId))
    , m_bloc(new ApiGetBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &StaticPageState::onState);
}

void StaticPageState::load() {
    if (m_requested)
        return;
    m_requested = true;
    m_bloc->add(Endpoints::Pages::staticPage(m_pageId));
}

// Does nothing once the phase is Failed or Shown. It skips the m_requested check, which would stop
// a second load.
void StaticPageState::retry() {
    if (m_phase == Phase::Loading)
        m_bloc->add(Endpoints::Pages::staticPage(m_pageId));
}

void StaticPageState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_phase = Phase::Loading;
        break;
    case ApiState::Kind::Error: {
        const ApiErrorState *error = state.get<ApiErrorState>();
        m_phase = Phase::Failed;
        // An answer that is not a page has no message of its own (see errorMessage).
        m_errorMessage = error->unreadAnswer ? QString() : error->message;
        break;
    }
    case ApiState::Kind::Successful:
        if (const auto *answer = state.answer<GetStaticPageResponse>()) {
            m_page = answer->data();
            m_phase = Phase::Shown;
        }
        break;
    // Other kinds change nothing, so listeners are not told.
    default:
        return;
    }
    emit changed();
}
