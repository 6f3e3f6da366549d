#pragma once
// Navigation by location text: go (replace the stack) or push (on top, with a
// result handed back on pop). An asynchronous redirect runs before every
// navigation; at most five redirects are followed in a row.

#include "Location.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QStackedWidget;
class QWidget;

struct Route {
    QString path;
    QString name; // empty when the route has none
    std::function<QWidget *(const Location &)> build;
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

    QString currentLocation() const;
    QWidget *currentScreen() const;
    int depth() const;
    QStringList stackLocations() const;
    const QList<Route> &routes() const { return m_routes; }

signals:
    void navigated(const QString &location);

private:
    struct Entry;
    QCoro::Task<std::optional<Location>> resolve(Location location);
    QWidget *build(const Location &location);
    void clearStack();
    void placeOnTop(Entry *entry);

    QPointer<QStackedWidget> m_stack;
    QList<Route> m_routes;
    Redirect m_redirect;
    QList<Entry *> m_entries;
    quint64 m_serial = 0;
};
