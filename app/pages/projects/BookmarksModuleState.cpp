#include "BookmarksModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Projects.h"
#include "classes/StoreHelpers.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>

BookmarksModuleState::BookmarksModuleState(QObject *parent)
    : ScreenState(parent) {}

void BookmarksModuleState::readCurrent() {
    QCoro::connect(ReadDataByKey(), this, [this](const std::optional<QString> &id) {
        m_projectId = id;
        emit changed();
    });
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
    // Owned by its own answer, not by this module: a project the server made becomes
    // current even if the user left.
    auto *bloc = new ApiPostBloc;
    connect(bloc, &ApiBloc::stateChanged, bloc, [bloc](const ApiState &state) {
        if (!state.is<ApiErrorState>() && !state.is<ApiSuccessfulState>())
            return;
        bloc->deleteLater();
        if (const std::optional<Project> project = createdProject(state, false))
            SaveDataByKey(project->uuid());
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
    co_return co_await ReadDataByKey();
}

std::optional<Project> BookmarksModuleState::createdProject(const ApiState &state, bool warn) {
    const ApiSuccessfulState *ok = state.get<ApiSuccessfulState>();
    if (!ok)
        return std::nullopt;
    const auto project = Project::fromJson(ok->json.value(QStringLiteral("data")).toObject());
    if (!project) {
        if (warn)
            qCWarning(lcProjects, "created project not read: %s", qUtf8Printable(project.error().message()));
        return std::nullopt;
    }
    return *project;
}

void BookmarksModuleState::onCreated(const ApiState &state) {
    if (state.is<ApiErrorState>()) {
        tell(S::of(nullptr).error(), 3);
        return;
    }
    if (!state.is<ApiSuccessfulState>())
        return;
    const std::optional<Project> project = createdProject(state, true);
    if (!project) {
        // A success that names no project added nothing.
        tell(S::of(nullptr).error(), 3);
        return;
    }
    m_projects.prepend(*project);
    m_projectId = project->uuid();
    emit changed();
}
