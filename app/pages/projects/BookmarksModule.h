#pragma once
// The projects module of the main screen: the signed-in user's projects, the "+"
// that creates one, and the choice of the current project. When the server says
// nobody is signed in (401 or 403), the sign-in screen stands in its place and the
// "+" goes.

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class AccountGate;
class AppBar;
class BookmarksModuleState;
class QToolButton;

class BookmarksModule : public Screen {
    Q_OBJECT
public:
    explicit BookmarksModule(QWidget *parent = nullptr);
    void rebuild() override;

    BookmarksModuleState *state() const { return m_state; }
    AccountGate *gate() const { return m_gate; }
    QToolButton *addButton() const { return m_add; }
    // Opens the add-project dialog and creates the project it hands back.
    void openAddProject();

private:
    void openProject(const QString &uuid);

    BookmarksModuleState *m_state;
    AppBar *m_bar;
    QToolButton *m_add;
    AccountGate *m_gate;
};
