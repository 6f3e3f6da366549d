#include "BookmarksModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Projects.h"
#include "classes/StoreHelpers.h"
#include "common/Log.h"
#include "generated/S.h"

BookmarksModuleState::BookmarksModuleState(QObject *parent)
    : ScreenState(parent) {}

void BookmarksModuleState::readCurrent() {
    QCoro::connect(readCurrentProjectId(), this, [this](const std::optional<QString> &id) {
        m_projectId = id;
        emit changed();
    });
}

void BookmarksModuleState::setList(const MyProjectsModel *list) {
    m_login = true;
    m_listArrived = true;
    if (list)
        m_projects.append(list->data());
    emit changed();
}

void BookmarksModuleState::setSignedOut() {
    m_login = false;
    m_listArrived = true;
    emit changed();
}

void BookmarksModuleState::create(const QString &name) {
    // Owned by its own answer, not by this module: a project the server made becomes
    // current even if the user left.
    auto *bloc = new ApiPostBloc;
    connect(bloc, &ApiBloc::stateChanged, bloc, [bloc](const ApiState &state) {
        if (!state.is<ApiErrorState>() && !state.is<ApiSuccessfulState>())
            return;
        bloc->deleteLater();
        if (const AddProjectResponse *answer = state.answer<AddProjectResponse>())
            SaveDataByKey(answer->data().uuid());
    });
    // What this module shows and tells, while it lives.
    connect(bloc, &ApiBloc::stateChanged, this, &BookmarksModuleState::onCreated);
    bloc->add(Endpoints::Projects::add(name));
}

void BookmarksModuleState::select(QString uuid) {
    m_projectId = uuid;
    QCoro::connect(saveAndReadBack(uuid), this, [this](const std::optional<QString> &stored) {
        m_projectId = stored;
        tell(S::of(nullptr).o_select_bookmark_is_changed(), 3, SnackKind::Success);
        emit changed();
    });
}

QCoro::Task<std::optional<QString>> BookmarksModuleState::saveAndReadBack(QString uuid) {
    co_await SaveDataByKey(uuid);
    // What the store now holds is what the way page will read.
    co_return co_await readCurrentProjectId();
}

void BookmarksModuleState::onCreated(const ApiState &state) {
    // A success that names no project arrives as a failure too: it added nothing.
    if (state.is<ApiErrorState>()) {
        tell(S::of(nullptr).error(), 3);
        return;
    }
    const AddProjectResponse *answer = state.answer<AddProjectResponse>();
    if (!answer)
        return;
    m_projects.prepend(answer->data());
    m_projectId = answer->data().uuid();
    emit changed();
}
