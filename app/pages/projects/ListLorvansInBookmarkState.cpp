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
        m_bMore = true;
        break;
    case ApiState::Kind::Successful: {
        m_bMore = false;
        const auto answer = LorvansProjectResponse::fromJson(state.get<ApiSuccessfulState>()->json);
        if (answer) {
            m_name = answer->name();
            m_drivers = answer->data();
        } else {
            // Not a project page: nothing to list, and the user is told so.
            qCWarning(lcProjects, "project answer not read: %s", qUtf8Printable(answer.error().message()));
            tell(ExceptionText::standardExceptionTextError(QStringLiteral("other")), 4);
        }
        break;
    }
    case ApiState::Kind::Error:
        m_bMore = false;
        tell(state.get<ApiErrorState>()->message, 4);
        break;
    default:
        return;
    }
    emit changed();
}
