#pragma once
// What the code pages and the recovery forms share: a title bar (the router gives it
// the back arrow) and below it the account form's centred column.

#include <QWidget>

class AccountForm;
class AppBar;
class QVBoxLayout;
class Screen;

class RecoveryFrame : public QWidget {
    Q_OBJECT
public:
    // Lays itself out as the whole content of screen.
    explicit RecoveryFrame(Screen *screen);

    AppBar *bar() const { return m_bar; }
    // The layout below the title bar; the screen adds its body (an AccountForm, say).
    QVBoxLayout *body() const { return m_body; }
    // A new account form, for the body or a part of it.
    static AccountForm *form();

private:
    AppBar *m_bar;
    QVBoxLayout *m_body;
};
