#include "BookmarksModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Projects.h"
#include "classes/StoreHelpers.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/JsonReader.h"
#include "theme/SnackBar.h"

#include <QJsonArray>
#include <QJsonObject>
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

void BookmarksModuleState::setList(const QJsonObject &answer) {
    m_login = true;
    m_listArrived = true;
    QJsonObject bounded = answer;
    if (const qsizetype all = JsonReader::keepFirst(bounded, QLatin1StringView("data"), kMaxProjects);
        all > kMaxProjects)
        qCWarning(lcProjects, "project list of %lld: the first %d kept", qint64(all), kMaxProjects);
    const auto list = MyProjectsModel::fromJson(bounded);
    if (list)
        m_projects.append(list->data());
    else
        qCWarning(lcProjects, "project list not read: %s", qUtf8Printable(list.error().message()));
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
    const ApiSuccessfulState *ok = state.get<ApiSuccessfulState>();
    if (!ok)
        co_return;
    const auto project = Project::fromJson(ok->json.value(QStringLiteral("data")).toObject());
    if (!project) {
        // A success that names no project added nothing.
        qCWarning(lcProjects, "created project not read: %s", qUtf8Printable(project.error().message()));
        ShowSnackBar(S::of(nullptr).error(), 3);
        co_return;
    }
    if (self) {
        self->m_projects.prepend(*project);
        self->m_projectId = project->uuid();
    }
    co_await SaveDataByKey(project->uuid());
    if (self)
        emit self->changed();
}
