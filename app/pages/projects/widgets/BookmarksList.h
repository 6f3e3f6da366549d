#pragma once
// The body of the projects module once the list has arrived: one ProjectWidget per
// project (at most 1000 wide), or, with none, the sentence whose "Add" link opens
// the add-project dialog. Drawn again whenever the module's state changes.

#include <QWidget>

class BookmarksModuleState;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class BookmarksList : public QWidget {
    Q_OBJECT
public:
    explicit BookmarksList(BookmarksModuleState *state, QWidget *parent = nullptr);
    void rebuild();
    // The empty-list sentence; null while there are projects.
    QLabel *emptyMessage() const { return m_empty; }

signals:
    void addClicked();
    void openClicked(const QString &uuid);

private:
    BookmarksModuleState *m_state;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QLabel *m_empty = nullptr;
};
