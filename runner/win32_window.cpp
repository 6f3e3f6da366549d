#include "win32_window.h"

#include "platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

namespace {
// Room left for a window manager's title bar and borders when a window must fit a screen.
constexpr QMargins kFrameAllowance(4, 30, 4, 4);
int g_liveWindows = 0;
// Registered on first creation, unregistered when the last window object goes.
struct WindowClassRegistrar {
    bool registered = false;
} g_windowClass;

// The handle the platform calls take. Only Windows draws a frame of its own to
// set up; elsewhere asking Qt for the handle would only create the window early.
platform::NativeWindow nativeHandle(QWidget *window) {
#ifdef Q_OS_WIN
    return window ? reinterpret_cast<platform::NativeWindow>(window->winId()) : nullptr;
#else
    Q_UNUSED(window);
    return nullptr;
#endif
}

// The application's icon. Decoding the 256-pixel artwork took some 1.5 ms of the start-up, so
// it is set once the first frame is drawn (the window manager reads it whenever it comes), after
// the events queued with that frame (a low-priority event comes last). Read as PNG outright:
// QIcon(file) asks Qt's format list, which loads every image plug-in and its libraries.
class IconAfterFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_posted) {
            m_posted = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return false;
    }

protected:
    void customEvent(QEvent *) override {
        // A window closed since (a run that leaves after its first frame) shows no icon; the
        // next paint, if any, asks again.
        auto *window = qobject_cast<QWidget *>(parent());
        if (window && !window->isVisible()) {
            m_posted = false;
            return;
        }
        if (QApplication::windowIcon().isNull()) {
            QImageReader icon(QStringLiteral(":/lorvans/app_icon.png"), QByteArrayLiteral("png"));
            icon.setAutoDetectImageFormat(false);
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
        }
        deleteLater();
    }

private:
    bool m_posted = false;
};
} // namespace

// The native window: hands every event to its Win32Window first.
class Win32Window::Host : public QWidget {
public:
    explicit Host(Win32Window *owner)
        : m_owner(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    Win32Window *m_owner;
    QPointer<IconAfterFirstPaint> m_icon;

protected:
    bool event(QEvent *e) override {
        if (m_owner && m_owner->handleMessage(e))
            return true;
        return QWidget::event(e);
    }
};

Win32Window::Win32Window() {
    ++g_liveWindows;
}

Win32Window::~Win32Window() {
    --g_liveWindows;
    destroy();
}

int Win32Window::liveWindowCount() {
    return g_liveWindows;
}
bool Win32Window::classRegistered() {
    return g_windowClass.registered;
}

// The host's resources sit in a static library: a linker drops their registration unless
// something refers to it.
static void initHostResources() {
    Q_INIT_RESOURCE(runner);
}

bool Win32Window::create(const QString &title, Point origin, Size size) {
    destroy();
    if (!g_windowClass.registered) {
        initHostResources();
        g_windowClass.registered = true;
    }
    m_dpi = platform::monitorDpi(QPoint(origin.x, origin.y));
    const QRect pixels =
        platform::scaledWindowRect(QPoint(origin.x, origin.y), QSize(size.width, size.height), m_dpi);
    auto *window = new Host(this);
    if (QApplication::windowIcon().isNull()) {
        window->m_icon = new IconAfterFirstPaint(window);
        window->installEventFilter(window->m_icon);
    }
    window->setWindowTitle(title);
    // Qt places windows in its own device-independent units; convert the pixel rectangle back.
    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    QRect logical(int(pixels.x() / ratio), int(pixels.y() / ratio), int(pixels.width() / ratio),
                  int(pixels.height() / ratio));
    // Kept on a real screen at any scale; offscreen the screen's size is only a stand-in.
    if (screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
        logical = platform::fittedWindowRect(logical, screen->availableGeometry(), kFrameAllowance);
    window->setGeometry(logical);
    window->setMinimumSize(320, 400);
    m_window = window;
    platform::enableNonClientDpiScaling(nativeHandle(window));
    updateTheme();
    return onCreated();
}

bool Win32Window::show() {
    if (!m_window)
        return false;
    m_window->showNormal();
    return true;
}

void Win32Window::destroy() {
    onDestroyed();
    if (m_window) {
        QWidget *w = m_window;
        m_window = nullptr;
        static_cast<Host *>(w)->m_owner = nullptr;
        w->deleteLater();
    }
    if (g_liveWindows == 0)
        g_windowClass.registered = false;
}

void Win32Window::setChildContent(QWidget *content) {
    m_child = content;
    if (!m_window || !content)
        return;
    content->setParent(m_window);
    // The view may cover the whole window, so that only it paints.
    if (auto *icon = static_cast<Host *>(m_window.data())->m_icon.data())
        content->installEventFilter(icon);
    content->setGeometry(getClientArea());
    content->show();
    content->setFocus();
}

QRect Win32Window::getClientArea() const {
    return m_window ? m_window->rect() : QRect();
}

void Win32Window::updateTheme() {
    platform::applyTitleBarTheme(nativeHandle(m_window));
}

bool Win32Window::handleMessage(QEvent *event) {
    switch (event->type()) {
    case QEvent::Close: {
        // The destroy message: tear down, then end the loop when asked to.
        const bool quit = m_quitOnClose;
        event->accept();
        destroy();
        if (quit)
            QCoreApplication::quit();
        return true;
    }
    case QEvent::Resize:
        if (m_child)
            m_child->setGeometry(getClientArea());
        return false;
    case QEvent::WindowActivate:
        // The keyboard goes to the view, back to the field it had there: focusing the view
        // itself would take it from that field (Qt gives the window's focus widget the
        // keyboard again once the window is active).
        if (m_child && m_window && !m_child->isAncestorOf(m_window->focusWidget()))
            m_child->setFocus(Qt::ActiveWindowFocusReason);
        return false;
    case QEvent::ScreenChangeInternal: {
        // Moved to a monitor with another DPI: keep the logical size there.
        if (!m_window)
            return false;
        const int dpi = platform::monitorDpi(m_window->geometry().center());
        if (dpi != m_dpi) {
            const QSize logical = m_window->size();
            m_dpi = dpi;
            m_window->resize(logical);
        }
        return false;
    }
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        updateTheme();
        return false;
    default:
        return false;
    }
}
