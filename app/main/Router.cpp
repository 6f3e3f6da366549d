#include "Router.h"

#include "ErrorHandler.h"
#include "main/Screen.h"
#include "pages/common/ErrorPage.h"

#include <QCoro/QCoroSignal>
#include <QStackedWidget>

namespace {
QPointer<Router> g_router;
}

// One screen on the stack; `done` tells a pusher what the screen handed back.
struct Router::Entry : QObject {
    Q_OBJECT
public:
    QString location;
    QPointer<QWidget> screen;
signals:
    void done(QVariant result);
};

Router::Router(QStackedWidget *stack, QList<Route> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect)) {}

Router::~Router() {
    for (Entry *e : std::as_const(m_entries))
        delete e;
    if (g_router == this)
        g_router = nullptr;
}

Router *Router::instance() {
    return g_router;
}
void Router::setInstance(Router *router) {
    g_router = router;
}

QCoro::Task<std::optional<Location>> Router::resolve(Location location) {
    QPointer<Router> self(this);
    for (int hops = 0; hops <= kRedirectLimit; ++hops) {
        if (!m_redirect)
            co_return location;
        const std::optional<QString> target = co_await m_redirect(location);
        if (!self)
            co_return std::nullopt;
        if (!target || *target == location.toString())
            co_return location;
        location = Location::parse(*target);
    }
    reportError(QStringLiteral("too many redirects"), location.toString());
    co_return Location{QStringLiteral("/__redirect_loop"), {}};
}

QWidget *Router::build(const Location &location) {
    for (const Route &r : std::as_const(m_routes)) {
        if (r.path == location.path) {
            try {
                if (QWidget *w = r.build(location))
                    return w;
            } catch (const std::exception &e) {
                reportError(QString::fromUtf8(e.what()), location.toString());
            }
            break;
        }
    }
    return new ErrorPage(location.toString());
}

void Router::clearStack() {
    const QList<Entry *> old = m_entries;
    m_entries.clear();
    for (Entry *e : old) {
        emit e->done(QVariant());
        if (e->screen) {
            if (m_stack)
                m_stack->removeWidget(e->screen);
            e->screen->deleteLater();
        }
        e->deleteLater();
    }
}

void Router::placeOnTop(Entry *entry) {
    if (!m_entries.isEmpty()) {
        if (auto *below = qobject_cast<Screen *>(m_entries.last()->screen.data()))
            below->setCovered(true);
    }
    m_entries.append(entry);
    if (m_stack && entry->screen) {
        m_stack->addWidget(entry->screen);
        m_stack->setCurrentWidget(entry->screen);
        entry->screen->setFocus();
    }
    emit navigated(entry->location);
}

QCoro::Task<> Router::go(QString text) {
    const quint64 serial = ++m_serial;
    QPointer<Router> self(this);
    const std::optional<Location> target = co_await resolve(Location::parse(text));
    // A later navigation that finished first wins.
    if (!self || !target || serial != m_serial)
        co_return;
    QWidget *screen = build(*target);
    clearStack();
    auto *entry = new Entry;
    entry->location = target->toString();
    entry->screen = screen;
    placeOnTop(entry);
}

QCoro::Task<QVariant> Router::push(QString text) {
    QPointer<Router> self(this);
    const std::optional<Location> target = co_await resolve(Location::parse(text));
    if (!self || !target)
        co_return QVariant();
    co_return co_await pushScreen(build(*target), target->toString());
}

QCoro::Task<QVariant> Router::pushScreen(QWidget *screen, QString name) {
    auto *entry = new Entry;
    entry->location = name;
    entry->screen = screen;
    placeOnTop(entry);
    const auto result = co_await qCoro(entry, &Entry::done);
    co_return result;
}

void Router::pop(const QVariant &result) {
    if (m_entries.size() <= 1)
        return;
    Entry *top = m_entries.takeLast();
    if (top->screen) {
        if (m_stack)
            m_stack->removeWidget(top->screen);
        top->screen->deleteLater();
    }
    Entry *below = m_entries.last();
    if (m_stack && below->screen) {
        m_stack->setCurrentWidget(below->screen);
        below->screen->setFocus();
    }
    if (auto *screen = qobject_cast<Screen *>(below->screen.data()))
        screen->setCovered(false);
    emit navigated(below->location);
    emit top->done(result);
    top->deleteLater();
}

bool Router::canPop() const {
    return m_entries.size() > 1;
}

QString Router::currentLocation() const {
    return m_entries.isEmpty() ? QString() : m_entries.last()->location;
}

QWidget *Router::currentScreen() const {
    return m_entries.isEmpty() ? nullptr : m_entries.last()->screen.data();
}

int Router::depth() const {
    return int(m_entries.size());
}

QStringList Router::stackLocations() const {
    QStringList out;
    for (const Entry *e : m_entries)
        out << e->location;
    return out;
}

#include "Router.moc"
