/*
 * Presents the state's projects to item views by copying the list and the current project on each
 * changed signal. Views then read from the copy through rowCount() and data() until the next
 * reset.
 */
#include "ProjectListModel.h"

#include "BookmarksModuleState.h"

ProjectListModel::ProjectListModel(BookmarksModuleState *state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state) {
    // The state says only that something changed (the list, the current project).
    connect(state, &BookmarksModuleState::changed, this, &ProjectListModel::take);
    take();
}

void ProjectListModel::take() {
    beginResetModel();
    m_projects = m_state->projects();
    m_current = m_state->projectId();
    endResetModel();
}

int ProjectListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and a row has no children.
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Project &project = m_projects.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return project.name();
    case UuidRole:
        return project.uuid();
    case CurrentRole:
        // With no current project the empty optional equals no identifier, so no row is marked.
        return m_current == project.uuid();
    default:
        return {};
    }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const {
    return {{Qt::DisplayRole, "name"}, {UuidRole, "uuid"}, {CurrentRole, "current"}};
}
