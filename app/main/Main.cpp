#include "Main.h"

#include "AfterFirstPaint.h"
#include "LocaleProvider.h"
#include "Router.h"
#include "Routes.h"
#include "Screen.h"
#include "api/Notices.h"
#include "common/WhileAlive.h"
#include "generated/S.h"

#include "mediatools/WorkingFolder.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/RawProvider.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"
#include <QToolButton>

#include <QApplication>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

Main::Main(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_router(new Router(m_stack, appRoutes(), rulesRedirect, this))
    , m_snackBars(nullptr) {
    setObjectName(QStringLiteral("appRoot"));
    // The one theme, whatever the system's mode.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        Theme::apply(*app);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_snackBars = new SnackBarHost(this);
    scaffoldMessengerKey = m_snackBars;
    // What the request layer must tell the user shows as snack bars.
    Notices::setHook([](const QString &text, int seconds) { ShowSnackBar(text, seconds); });
    Router::setInstance(m_router);
    // What a crashed run's jobs left behind goes before this run's first job, once the first
    // frame stands: the sweep lists the folder and writes (and syncs) this run's claim in it.
    // A job started before it claims the folder, and the sweep then leaves it alone.
    new AfterFirstPaint(this, [] { WorkingFolder::sweep(WorkingFolder::path()); });
    // The upload queue lives as long as the root; its notices are the root's to show.
    m_uploads = new PostProvider(this);
    PostProvider::setInstance(m_uploads);
    connect(m_uploads, &ScreenState::notice, this, [](const Notice &notice) { ShowNotice(notice); });
    m_rawUploads = new RawProvider(this);
    RawProvider::setInstance(m_rawUploads);
    connect(m_rawUploads, &ScreenState::notice, this, [](const Notice &notice) { ShowNotice(notice); });
    // Focus given to the root (the host does on activation) goes on to the screen on top.
    connect(m_router, &Router::navigated, this, [this] { setFocusProxy(m_router->currentScreen()); });
    applyLocale();
    connect(&LocaleProvider::shared(), &LocaleProvider::changed, this, &Main::applyLocale);
}

Main::~Main() {
    if (Router::instance() == m_router)
        Router::setInstance(nullptr);
    if (PostProvider::instance() == m_uploads)
        PostProvider::setInstance(nullptr);
    if (RawProvider::instance() == m_rawUploads)
        RawProvider::setInstance(nullptr);
}

void Main::applyLocale() {
    S::load(LocaleProvider::shared().locale());
    for (int i = 0; i < m_stack->count(); ++i) {
        if (auto *screen = qobject_cast<Screen *>(m_stack->widget(i)))
            screen->rebuild();
    }
    // Widgets that keep texts of their own (the form selectors, the code cells, the map,
    // the password's eye) read them again on LanguageChange; the back arrows are the
    // router's and the title bars', so their tips are set here (their names follow).
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &changed);
    }
    for (QToolButton *back : findChildren<QToolButton *>(QStringLiteral("backButton")))
        back->setToolTip(S::of(this).back());
}

QCoro::Task<> Main::start(QString initialLocation) {
    // Named, not temporaries in the co_await: GCC 12 never frees such a task's frame.
    QCoro::Task<> going = m_router->go(initialLocation);
    QCoro::Task<bool> alive = whileAlive(this, std::move(going));
    if (!co_await alive)
        co_return;
    m_started = true;
    emit firstScreenReady();
}

void Main::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Keeps the snack bars above the screen stack.
    m_snackBars->raise();
}

void Main::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Theme::darkThemeData().primary);
}
