#pragma once
// The projects module's controller: the user's projects as listed, the current
// project (settings key project_id) and the creation of new ones. The list itself
// is asked for by the module's sign-in gate, which hands the answer here.

#include "common/ScreenState.h"
#include "records/Project.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class ApiState;

class BookmarksModuleState : public ScreenState {
    Q_OBJECT
public:
    explicit BookmarksModuleState(QObject *parent = nullptr);

    // The page of the list asked for; only the first ever is.
    static constexpr int page = 1;
    // Projects kept from one answer at most.
    static constexpr int kMaxProjects = MyProjectsModel::kMaxProjects;

    bool login() const { return m_login; }
    // Whether a list answer (or a refusal) has arrived.
    bool listArrived() const { return m_listArrived; }
    std::optional<QString> projectId() const { return m_projectId; }
    const QList<Project> &projects() const { return m_projects; }
    bool isCurrent(const Project &project) const { return m_projectId == project.uuid(); }

    // Reads the current project from the settings store.
    void readCurrent();
    // The list answer: its projects follow those already shown (none when the answer was
    // not a list of projects; the list then shows what it had).
    void setList(const MyProjectsModel *list);
    // The server refused the list for want of a signed-in user.
    void setSignedOut();
    // Creates a project; on success it comes first and becomes the current one. The request
    // outlives the module: a project the server made becomes current even if the user left.
    void create(const QString &name);
    // Makes the project the current one and says so.
    void select(QString uuid);

signals:
    // Something shown changed: the list, the current project or the sign-in.
    void changed();

private:
    static QCoro::Task<std::optional<QString>> saveAndReadBack(QString uuid);
    void onCreated(const ApiState &state);

    bool m_login = true;
    bool m_listArrived = false;
    std::optional<QString> m_projectId;
    QList<Project> m_projects;
};
