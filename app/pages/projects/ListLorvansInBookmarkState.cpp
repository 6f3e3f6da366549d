/*
 * Loads one project's ways through a bloc it owns and turns the bloc's states into a loading flag,
 * a name and a list of entries. The first request goes out from the constructor and reload() sends
 * the same one again; the answers to both come back through onState().
 */
#include "ListLorvansInBookmarkState.h"

#include "api/ApiGetBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/Projects.h"
#include "common/Log.h"
#include "records/LorvansProjectResponse.h"

ListLorvansInBookmarkState::ListLorvansInBookmarkState(const QString &projectId, QObject *parent)
    : ScreenState(parent)
    , m_projectId(projectId)
    , m_bloc(new ApiGetBloc(this)) {
    // Connected before the first add(), so that no state of that request is missed.
    connect(m_bloc, &ApiBloc::stateChanged, this, &ListLorvansInBookmarkState::onState);
    qCInfo(lcProjects, "NextPage %s", qUtf8Printable(projectId));
    m_bloc->add(Endpoints::Projects::ways(projectId, page));
}

void ListLorvansInBookmarkState::reload() {
    m_bloc->add(Endpoints::Projects::ways(m_projectId, page));
}

void ListLorvansInBookmarkState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_pageLoading = true;
        break;
    case ApiState::Kind::Successful:
        m_pageLoading = false;
        // A success of another type leaves the name and the ways as they were.
        if (const auto *answer = state.answer<LorvansProjectResponse>()) {
            m_name = answer->name();
            m_ways = answer->data();
        }
        break;
    case ApiState::Kind::Error: {
        m_pageLoading = false;
        // Not a project page: nothing to list, and the user is told so.
        const ApiErrorState *error = state.get<ApiErrorState>();
        tell(error->unreadAnswer ? ExceptionText::standardExceptionTextError(QStringLiteral("other"))
                                 : error->message,
             4);
        break;
    }
    // Other states change nothing shown, so changed() is not emitted for them.
    default:
        return;
    }
    emit changed();
}
