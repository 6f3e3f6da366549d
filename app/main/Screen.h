#pragma once
// Base of every screen: it rebuilds its texts when the language changes, names the
// field that takes the keyboard when it comes up, and says how it is left.

#include <QPointer>
#include <QWidget>

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr)
        : QWidget(parent) {}
    // Re-reads every text from S; the root calls it after a language change.
    virtual void rebuild() {}
    // The screen covered by another pushed on top, or shown again.
    virtual void setCovered(bool) {}
    // What every way back does on this screen (the title bar's arrow, Escape, Alt+Left,
    // the mouse's back button): by default the router closes it, or goes to the main screen
    // when nothing lies below. Screens that hand something back close themselves.
    virtual void goBack();
    // A full-window editor closes by a cross of its own; other screens without a title bar
    // get a back arrow in their top left corner from the router.
    virtual bool hasOwnClose() const { return false; }

    // The field that waits for typing (a form's first field, a search box): it takes the
    // keyboard when the screen is first shown, however it comes up (the router, a module
    // chosen in the navigation), and whenever the screen itself is given the focus.
    void setFirstField(QWidget *field);
    QWidget *firstField() const { return m_firstField; }

protected:
    void showEvent(QShowEvent *event) override;
    // Tab from inside the screen. A widget with a focus proxy deeper inside it is where Qt's
    // Tab lands (and goes on to the proxy), so whatever stands between the two in the chain
    // would never be reached (the back arrow before a form's first field, the map before its
    // place search); Tab goes to the first of those instead.
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_firstField;
    bool m_shown = false;
};
