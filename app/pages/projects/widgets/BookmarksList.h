#pragma once
// The body of the projects module once the list has arrived: the projects as rows (at
// most 1000 wide), or, with none, the sentence whose "Add" link opens the add-project
// dialog. The rows are a view over the projects' model: only those in view are made, so
// a user with thousands of projects costs what a screenful costs.

#include <QWidget>

class BookmarksModuleState;
class ProjectListModel;
class ProjectWidget;
class QLabel;
class QVBoxLayout;
class WidgetRowList;

class BookmarksList : public QWidget {
    Q_OBJECT
public:
    explicit BookmarksList(BookmarksModuleState *state, QWidget *parent = nullptr);
    void rebuild();
    // The empty-list sentence; null while there are projects.
    QLabel *emptyMessage() const { return m_empty; }
    WidgetRowList *rows() const { return m_rows; }
    ProjectListModel *model() const { return m_model; }

signals:
    void addClicked();
    void openClicked(const QString &uuid);

private:
    ProjectWidget *makeRow(const QModelIndex &index);

    BookmarksModuleState *m_state;
    ProjectListModel *m_model;
    QVBoxLayout *m_layout;
    WidgetRowList *m_rows;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_empty = nullptr;
};
