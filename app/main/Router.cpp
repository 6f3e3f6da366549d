#include "Router.h"

#include "ErrorHandler.h"
#include "common/WhileAlive.h"
#include "generated/S.h"
#include "main/Screen.h"
#include "pages/common/ErrorPage.h"
#include "theme/AppBar.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {
QPointer<Router> g_router;
const QString homeLocation = QStringLiteral("/");
} // namespace

// One screen on the stack; `done` tells a pusher what the screen handed back.
struct Router::Entry : QObject {
    Q_OBJECT
public:
    QString location;
    QPointer<QWidget> screen;
    bool root = false;
    // Whether a pusher awaits `done` (pushScreen), whose answer comes by a queued call.
    bool awaited = false;
    // Where the keyboard was when a screen was pushed on top: it goes back there on pop.
    QPointer<QWidget> lastFocus;
signals:
    void done(QVariant result);
};

// An entry whose `done` was just emitted goes after the call that resumes its pusher, which
// is queued to the entry: by a call queued after it, not deleteLater (deferred deletions may
// be run before the queued calls, which would drop the resumption and leave the pusher's
// coroutine waiting for ever).
void Router::release(Entry *entry) {
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [entry] { delete entry; }, Qt::QueuedConnection);
    else
        delete entry;
}

Router::Router(QStackedWidget *stack, QList<Route> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect)) {
    if (!m_stack)
        return;
    // On the stack, so they hold wherever the focus is in the window; off while the screen
    // on top has no way back, so Escape stays free for what has the focus there.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, m_stack);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, &Router::back);
        m_backKeys << shortcut;
    }
    // The mouse's back button reaches whatever widget is under the pointer, and many take
    // every button: it is caught before any of them sees it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Router::~Router() {
    if (g_router == this)
        g_router = nullptr;
    // Every pusher gets its answer (none, as when the stack is cleared): a coroutine left
    // awaiting `done` would never end, and its frame and the frames awaiting it would stay.
    // The pusher resumes on a later turn, when whatever goes with the router (its window) is
    // gone, not inside this destructor.
    const QList<Entry *> old = m_entries;
    m_entries.clear();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        Entry *entry = *it;
        if (!entry->awaited) {
            delete entry;
            continue;
        }
        emit entry->done(QVariant());
        release(entry);
    }
}

Router *Router::instance() {
    return g_router;
}
void Router::setInstance(Router *router) {
    g_router = router;
}

QCoro::Task<std::optional<Location>> Router::resolve(Location location) {
    for (int hops = 0; hops <= kRedirectLimit; ++hops) {
        if (!m_redirect)
            co_return location;
        const auto target = co_await whileAlive(this, m_redirect(location));
        if (!target)
            co_return std::nullopt;
        if (!*target || **target == location.toString())
            co_return location;
        location = Location::parse(**target);
    }
    reportError(QStringLiteral("too many redirects"), location.toString());
    co_return Location{QStringLiteral("/__redirect_loop"), {}};
}

QWidget *Router::build(const Location &location, bool *root) {
    for (const Route &r : std::as_const(m_routes)) {
        if (r.path == location.path) {
            try {
                if (QWidget *w = r.build(location)) {
                    if (root)
                        *root = r.root;
                    return w;
                }
            } catch (const std::exception &e) {
                reportError(QString::fromUtf8(e.what()), location.toString());
            }
            break;
        }
    }
    if (root)
        *root = false;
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
        release(e);
    }
}

void Router::placeOnTop(Entry *entry) {
    if (!m_entries.isEmpty()) {
        Entry *below = m_entries.last();
        if (m_stack && below->screen) {
            QWidget *focus = m_stack->window()->focusWidget();
            if (focus && below->screen->isAncestorOf(focus))
                below->lastFocus = focus;
        }
        if (auto *covered = qobject_cast<Screen *>(below->screen.data()))
            covered->setCovered(true);
    }
    m_entries.append(entry);
    if (m_stack && entry->screen) {
        m_stack->addWidget(entry->screen);
        // The arrow, when there is somewhere to go back to: in the title bar, or standing
        // in the top left corner of a screen without one.
        auto *screen = qobject_cast<Screen *>(entry->screen.data());
        if (hasWayBack(entry)) {
            if (auto *bar = entry->screen->findChild<AppBar *>()) {
                bar->setBackVisible(true);
                connect(bar, &AppBar::backClicked, this, &Router::back, Qt::UniqueConnection);
            } else if (!screen || !screen->hasOwnClose()) {
                QToolButton *arrow =
                    AppBar::iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"),
                                       S::of(entry->screen).back(), 25, entry->screen);
                arrow->move(8, 8);
                arrow->show();
                arrow->raise();
                connect(arrow, &QToolButton::clicked, this, &Router::back);
            }
        }
    }
    showOnTop(entry, nullptr);
    emit navigated(entry->location);
}

// Shows the entry's screen and gives it the keyboard: where it last was, else the screen's
// own choice (its first field or focus proxy).
void Router::showOnTop(Entry *entry, QWidget *focus) {
    updateBackKeys();
    if (!m_stack || !entry->screen)
        return;
    m_stack->setCurrentWidget(entry->screen);
    if (focus && focus->isVisible() && focus->isEnabled() && entry->screen->isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    else
        entry->screen->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> Router::go(QString text) {
    const quint64 serial = ++m_serial;
    const auto target = co_await whileAlive(this, resolve(Location::parse(text)));
    // A later navigation that finished first wins.
    if (!target || !*target || serial != m_serial)
        co_return;
    bool root = false;
    QWidget *screen = build(**target, &root);
    clearStack();
    auto *entry = new Entry;
    entry->location = (*target)->toString();
    entry->screen = screen;
    entry->root = root;
    placeOnTop(entry);
}

QCoro::Task<QVariant> Router::push(QString text) {
    const auto target = co_await whileAlive(this, resolve(Location::parse(text)));
    if (!target || !*target)
        co_return QVariant();
    co_return co_await pushScreen(build(**target), (*target)->toString());
}

QCoro::Task<QVariant> Router::pushScreen(QWidget *screen, QString name) {
    auto *entry = new Entry;
    entry->location = name;
    entry->screen = screen;
    entry->awaited = true;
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
    showOnTop(below, below->lastFocus);
    if (auto *screen = qobject_cast<Screen *>(below->screen.data()))
        screen->setCovered(false);
    emit navigated(below->location);
    emit top->done(result);
    release(top);
}

bool Router::canPop() const {
    return m_entries.size() > 1;
}

void Router::back() {
    if (!hasWayBack())
        return;
    if (auto *screen = qobject_cast<Screen *>(currentScreen()))
        screen->goBack();
    else
        popOrHome();
}

void Router::popOrHome() {
    if (canPop())
        pop();
    else if (hasWayBack())
        go(homeLocation);
}

const Router::Entry *Router::entryHolding(const QWidget *widget) const {
    for (const Entry *e : m_entries) {
        if (e->screen && (e->screen == widget || e->screen->isAncestorOf(widget)))
            return e;
    }
    return nullptr;
}

bool Router::hasWayBack(const Entry *entry) const {
    if (!entry)
        return false;
    return m_entries.indexOf(const_cast<Entry *>(entry)) > 0 || !entry->root;
}

bool Router::hasWayBack() const {
    return !m_entries.isEmpty() && hasWayBack(m_entries.last());
}

bool Router::hasWayBack(const QWidget *widget) const {
    return hasWayBack(entryHolding(widget));
}

// Off while a pop-up (a list's drop-down, a menu) is open: its Escape closes it, and the
// screen stays.
void Router::updateBackKeys() {
    const bool on = hasWayBack() && !QApplication::activePopupWidget();
    for (QShortcut *keys : std::as_const(m_backKeys))
        keys->setEnabled(on);
}

bool Router::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->windowType() == Qt::Popup) {
        // After the pop-up has been opened or closed.
        QTimer::singleShot(0, this, &Router::updateBackKeys);
        if (type == QEvent::Show)
            updateBackKeys();
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::BackButton && m_stack && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == m_stack->window() && hasWayBack()) {
            // One step back per click; the release and a second press of a double click
            // belong to the same click.
            if (type == QEvent::MouseButtonPress)
                back();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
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
