#pragma once
// What the code pages and the recovery forms share: a title bar whose back arrow
// (and Escape, Alt+Left) closes the screen while there is one to go back to, and a
// column 330 wide centred in the rest, scrolling when the window is too low.

#include <QWidget>

class AppBar;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Screen;

class RecoveryFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 330;

    // Lays itself out as the whole content of screen.
    explicit RecoveryFrame(Screen *screen);

    AppBar *bar() const { return m_bar; }
    QToolButton *backButton() const { return m_back; }
    // The layout below the title bar; the screen adds its body (or the column area).
    QVBoxLayout *body() const { return m_body; }
    // A scroll area with the centred column; the column's layout is handed back.
    static QScrollArea *columnArea(QVBoxLayout **column);
    // The credit line at the bottom of the forms.
    static QLabel *creditLine();

    // The arrow shows only while the screen is on top of another one.
    void updateBack();
    // Closes the screen when it is the one on top and something lies below.
    void goBack();

private:
    Screen *m_screen;
    AppBar *m_bar;
    QToolButton *m_back;
    QVBoxLayout *m_body;
};
