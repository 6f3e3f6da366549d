#pragma once
// What the code pages and the recovery forms share: a title bar whose back arrow
// (and Escape, Alt+Left) closes the screen while there is one below it, and below
// the bar the account form's centred column.

#include <QWidget>

class AccountForm;
class AppBar;
class QToolButton;
class QVBoxLayout;
class Screen;

class RecoveryFrame : public QWidget {
    Q_OBJECT
public:
    // Lays itself out as the whole content of screen.
    explicit RecoveryFrame(Screen *screen);

    AppBar *bar() const { return m_bar; }
    QToolButton *backButton() const { return m_back; }
    // The layout below the title bar; the screen adds its body (an AccountForm, say).
    QVBoxLayout *body() const { return m_body; }
    // A new account form, for the body or a part of it.
    static AccountForm *form();

    // The arrow shows only while the screen is on top of another one: the verify page
    // replaces the stack and has nowhere to go back to.
    void updateBack();
    // Closes the screen when it is the one on top and something lies below.
    void goBack();

private:
    Screen *m_screen;
    AppBar *m_bar;
    QToolButton *m_back;
    QVBoxLayout *m_body;
};
