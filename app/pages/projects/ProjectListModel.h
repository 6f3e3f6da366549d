#pragma once
// The projects of the projects module as a list model: one row per project in the order
// shown, its name as the display text, its identifier and whether it is the current one.
// Holds a copy of what the module's state shows, taken again (a model reset) whenever the
// state says it changed, so the rows never see the state half-way through a change.

#include "records/Project.h"

#include <QAbstractListModel>
#include <optional>

class BookmarksModuleState;

class ProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { UuidRole = Qt::UserRole + 1, CurrentRole };

    explicit ProjectListModel(BookmarksModuleState *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void take();

    BookmarksModuleState *m_state;
    QList<Project> m_projects;
    std::optional<QString> m_current;
};
