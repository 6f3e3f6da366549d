#include "WayPlayerController.h"

#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

WayPlayerController::WayPlayerController(QWidget *page, QObject *parent)
    : QObject(parent)
    , m_page(page) {
    if (VideoPlayerFactory *factory = Facilities::videoPlayerFactory()) {
        m_player = factory->create(page);
        m_player->widget()->hide();
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended)
            pause();
    });
}

WayPlayerController::~WayPlayerController() {
    if (m_player)
        m_player->pause();
}

void WayPlayerController::open(const QString &address) {
    if (!m_player || address == m_source)
        return;
    m_source = address;
    m_player->setSource(QUrl(address));
    m_player->setMuted(true);
    if (!m_covered && !m_page->window()->isMinimized())
        m_player->play();
}

void WayPlayerController::pause() {
    if (m_player)
        m_player->pause();
}

void WayPlayerController::play() {
    if (m_player && !m_source.isEmpty())
        m_player->play();
}

void WayPlayerController::setCovered(bool covered) {
    m_covered = covered;
    if (covered)
        pause();
}

void WayPlayerController::park() {
    if (!m_player)
        return;
    m_player->widget()->hide();
    m_player->widget()->setParent(m_page);
}

void WayPlayerController::watchWindow(QWidget *window) {
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool WayPlayerController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized())
        pause();
    return QObject::eventFilter(watched, event);
}
