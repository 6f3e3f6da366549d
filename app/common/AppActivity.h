#pragma once
// Whether the application is the one the user works in. Qt's application state is the
// source: active while one of the application's windows has the focus, away once another
// program's window (the browser) took it, or the window was minimised. Tests install a
// source of their own, since offscreen nothing is ever activated.

#include <QObject>

class AppActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isActive() const = 0;

    // The installed source, else the one following Qt's application state.
    static AppActivity &current();
    // Not owned; null (or the source going away) puts Qt's back.
    static void install(AppActivity *activity);

signals:
    // Only on a change.
    void activeChanged(bool active);
};
