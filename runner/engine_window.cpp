#include "engine_window.h"

#include "host_log.h"
#include "plugin_registrant.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {
// Leaves delayMs after the view's first paint (at once for 1 or less). With imagePath set, the
// view as it then stands is written there first, so a check of an installed copy can see what
// it drew without a display.
class FirstPaintQuitter : public QObject {
public:
    FirstPaintQuitter(QWidget *view, int delayMs, QString imagePath)
        : QObject(view)
        , m_view(view)
        , m_delayMs(delayMs)
        , m_imagePath(std::move(imagePath)) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && w && w->isVisible() && !m_done) {
            m_done = true;
            if (m_delayMs > 1)
                QTimer::singleShot(m_delayMs, this, &FirstPaintQuitter::quit);
            else
                QMetaObject::invokeMethod(this, &FirstPaintQuitter::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void quit() {
        if (!m_imagePath.isEmpty() && !m_view->grab().save(m_imagePath, "PNG")) {
            qCCritical(lcHost, "lorvans: cannot write %s", qUtf8Printable(m_imagePath));
            QCoreApplication::exit(1);
            return;
        }
        QCoreApplication::quit();
    }

    QWidget *m_view;
    int m_delayMs;
    QString m_imagePath;
    bool m_done = false;
};
} // namespace

EngineWindow::EngineWindow(EngineClient &client, LorvansEngine *engine)
    : m_client(client)
    , m_engine(engine) {}

bool EngineWindow::createMain() {
    return create(QStringLiteral("Lorvans"), {10, 10}, {1280, 720});
}

EngineWindow::~EngineWindow() {
    releaseController();
}

bool EngineWindow::onCreated() {
    if (!Win32Window::onCreated())
        return false;
    const LorvansEngineApi *api = m_client.api();
    const QRect frame = getClientArea();
    m_controller = api->createViewController(frame.width(), frame.height(), m_engine);
    m_engine = nullptr; // the controller owns it now, or it is gone
    if (!m_controller || !api->controllerEngine(m_controller) || !api->controllerView(m_controller))
        return false;
    m_plugins = RegisterPlugins(api, api->controllerEngine(m_controller));
    setChildContent(api->controllerView(m_controller));
    api->setNextFrameCallback(
        api->controllerEngine(m_controller), [](void *self) { static_cast<EngineWindow *>(self)->show(); },
        this);
    // Benchmarks and smoke tests: leave once the shown window has painted its view, or
    // that many milliseconds later.
    if (qEnvironmentVariableIsSet("LORVANS_EXIT_AFTER_FIRST_FRAME")) {
        QWidget *view = api->controllerView(m_controller);
        view->installEventFilter(
            new FirstPaintQuitter(view, qEnvironmentVariableIntValue("LORVANS_EXIT_AFTER_FIRST_FRAME"),
                                  qEnvironmentVariable("LORVANS_FIRST_FRAME_IMAGE")));
    }
    // A frame must be pending even if the first one was drawn before the callback was set.
    api->forceRedraw(m_controller);
    return true;
}

void EngineWindow::onDestroyed() {
    releaseController();
    Win32Window::onDestroyed();
}

// Clearing the pointer makes a second call harmless, as when the destructor runs after
// onDestroyed.
void EngineWindow::releaseController() {
    if (m_controller) {
        m_client.api()->destroyViewController(m_controller);
        m_controller = nullptr;
    }
}

bool EngineWindow::handleMessage(QEvent *event) {
    if (m_controller) {
        intptr_t result = 0;
        if (m_client.api()->handleTopLevelEvent(m_controller, event, &result))
            return true;
    }
    // Fonts reload only if the engine left the event unconsumed; the base class still receives it
    // afterwards.
    if (event->type() == QEvent::ApplicationFontChange && m_controller)
        m_client.api()->reloadSystemFonts(m_client.api()->controllerEngine(m_controller));
    return Win32Window::handleMessage(event);
}
