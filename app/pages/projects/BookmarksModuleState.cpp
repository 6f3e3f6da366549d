#include "BookmarksModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Projects.h"
#include "classes/StoreHelpers.h"
#include "common/Log.h"
#include "generated/S.h"
#include "theme/SnackBar.h"

#include <QPointer>

BookmarksModuleState::BookmarksModuleState(QObject *parent)
    : QObject(parent) {}

QCoro::Task<> BookmarksModuleState::readCurrent() {
    QPointer<BookmarksModuleState> self(this);
    const std::optional<QString> id = co_await ReadDataByKey();
    if (!self)
        co_return;
    m_projectId = id;
    emit changed();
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
    // Owned by its own answer, not by this module.
    auto *bloc = new ApiPostBloc;
    connect(bloc, &ApiBloc::stateChanged, bloc, [bloc, self = QPointer(this)](const ApiState &state) {
        if (!state.is<ApiErrorState>() && !state.is<ApiSuccessfulState>())
            return;
        bloc->deleteLater();
        created(self, state);
    });
    bloc->add(Endpoints::Projects::add(name));
}

QCoro::Task<> BookmarksModuleState::select(QString uuid) {
    QPointer<BookmarksModuleState> self(this);
    m_projectId = uuid;
    co_await SaveDataByKey(uuid);
    if (!self)
        co_return;
    // What the store now holds is what the way page will read.
    const std::optional<QString> stored = co_await ReadDataByKey();
    if (!self)
        co_return;
    m_projectId = stored;
    ShowSnackBar(S::of(nullptr).o_select_bookmark_is_changed(), 3, SnackKind::Success);
    emit changed();
}

QCoro::Task<> BookmarksModuleState::created(QPointer<BookmarksModuleState> self, ApiState state) {
    if (state.is<ApiErrorState>()) {
        ShowSnackBar(S::of(nullptr).error(), 3);
        co_return;
    }
    const AddProjectResponse *answer = state.answer<AddProjectResponse>();
    if (!answer)
        co_return;
    const Project project = answer->data();
    if (self) {
        self->m_projects.prepend(project);
        self->m_projectId = project.uuid();
    }
    co_await SaveDataByKey(project.uuid());
    if (self)
        emit self->changed();
}
