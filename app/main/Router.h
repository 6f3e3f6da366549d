#pragma once
// Navigation by location text: go (replace the stack) or push (on top, with a
// result handed back on pop). An asynchronous redirect runs before every
// navigation; at most five redirects are followed in a row. The router also owns the
// ways back that every screen shares (the title bar's arrow, Escape, Alt+Left, the
// mouse's back button) and hands the keyboard to the screen it shows.

#include "Location.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QShortcut;
class QStackedWidget;
class QWidget;

struct Route {
    QString path;
    QString name; // empty when the route has none
    std::function<QWidget *(const Location &)> build;
    // Nothing to go back to from here (the main screen, the rules gate).
    bool root = false;
};

class Router : public QObject {
    Q_OBJECT
public:
    using Redirect = std::function<QCoro::Task<std::optional<QString>>(const Location &)>;
    static constexpr int kRedirectLimit = 5;

    Router(QStackedWidget *stack, QList<Route> routes, Redirect redirect, QObject *parent = nullptr);
    ~Router() override;

    // The router of the application root; screens navigate through it.
    static Router *instance();
    static void setInstance(Router *router);

    QCoro::Task<> go(QString location);
    // Completes with what pop() hands back (an invalid value when the screen was dropped).
    QCoro::Task<QVariant> push(QString location);
    // Pushes a screen that has no route of its own.
    QCoro::Task<QVariant> pushScreen(QWidget *screen, QString name);
    void pop(const QVariant &result = {});
    bool canPop() const;

    // A way back was taken: the screen on top leaves as it chooses (Screen::goBack).
    void back();
    // What leaving means unless a screen says otherwise: pop, or go to the main screen
    // when nothing lies below.
    void popOrHome();
    // Whether the screen on top, or the screen on the stack holding widget, can be left.
    bool hasWayBack() const;
    bool hasWayBack(const QWidget *widget) const;

    QString currentLocation() const;
    QWidget *currentScreen() const;
    int depth() const;
    QStringList stackLocations() const;
    const QList<Route> &routes() const { return m_routes; }

signals:
    void navigated(const QString &location);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    const Entry *entryHolding(const QWidget *widget) const;
    bool hasWayBack(const Entry *entry) const;
    void showOnTop(Entry *entry, QWidget *focus);
    void updateBackKeys();
    QCoro::Task<std::optional<Location>> resolve(Location location);
    QWidget *build(const Location &location, bool *root = nullptr);
    void clearStack();
    void placeOnTop(Entry *entry);
    static void release(Entry *entry);

    QPointer<QStackedWidget> m_stack;
    QList<Route> m_routes;
    Redirect m_redirect;
    QList<Entry *> m_entries;
    quint64 m_serial = 0;
    QList<QShortcut *> m_backKeys;
};
