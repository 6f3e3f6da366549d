/*
 * Keeps the wish to play apart from the ability to. open() records the address and the wish,
 * load() waits for the cached file, and pause() or play() in the meantime change the wish, which
 * is read when the file arrives. Each hold on the preview cache is given back by releaseSource(),
 * on a change of address or at the end.
 */
#include "WayPlayerController.h"

#include "classes/PreviewCache.h"
#include "common/MemoryPolicy.h"
#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"
#include "theme/Spinner.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QWidget>

WayPlayerController::WayPlayerController(QWidget *page, QObject *parent)
    : QObject(parent)
    , m_page(page) {
    // Without a factory m_player and m_spinner stay null, which the other methods check for.
    if (VideoPlayerFactory *factory = Facilities::videoPlayerFactory()) {
        // Frames are large blocks made on the player's threads.
        MemoryPolicy::useForPictures();
        m_player = factory->create(page);
        m_player->widget()->hide();
        m_spinner = new Spinner(m_player->widget(), 40);
        m_spinner->setObjectName(QStringLiteral("previewSpinner"));
        m_spinner->hide();
        m_player->widget()->installEventFilter(this);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended)
            pause();
    });
}

WayPlayerController::~WayPlayerController() {
    if (m_player)
        m_player->pause();
    releaseSource();
    // The pipeline goes with the page's widgets, after this.
    if (m_player)
        MemoryPolicy::giveBackLater();
}

void WayPlayerController::open(const QString &address) {
    if (!m_player || address == m_source)
        return;
    // Must run before m_source is overwritten, since it releases the cache entry of the old
    // address.
    releaseSource();
    m_source = address;
    m_player->setMuted(true);
    m_wantsToPlay = !m_covered && !m_page->window()->isMinimized();
    const QUrl url(address);
    if (!PreviewCache::isCachable(url)) {
        m_player->setSource(url);
        if (m_wantsToPlay)
            m_player->play();
        return;
    }
    PreviewCache::shared().hold(url);
    load(address);
}

void WayPlayerController::load(const QString &address) {
    const QUrl url(address);
    setLoading(true);
    QCoro::connect(PreviewCache::shared().file(url), this,
                   [this, address, url](const std::optional<QString> &file) {
                       // Another address may have been opened meanwhile; it has its own load.
                       if (m_source != address)
                           return;
                       setLoading(false);
                       m_player->setSource(file ? QUrl::fromLocalFile(*file) : url);
                       // Read now and not when the download began, so a pause during the wait
                       // keeps the preview still.
                       if (m_wantsToPlay)
                           m_player->play();
                   });
}

void WayPlayerController::releaseSource() {
    const QUrl url(m_source);
    if (!m_source.isEmpty() && PreviewCache::isCachable(url))
        PreviewCache::shared().release(url);
    // With the address cleared, a download still running finds no match when it ends and leaves
    // the player alone.
    m_source.clear();
    setLoading(false);
}

void WayPlayerController::setLoading(bool loading) {
    m_loading = loading;
    if (!m_spinner)
        return;
    m_spinner->setVisible(loading);
    if (loading) {
        m_spinner->resize(m_spinner->sizeHint());
        // In a view of 640 x 360 with a spinner of 40 x 40 the centres are (319, 179) and (19,
        // 19), which puts the spinner at (300, 160).
        m_spinner->move(m_player->widget()->rect().center() - m_spinner->rect().center());
        m_spinner->raise();
    }
}

void WayPlayerController::pause() {
    m_wantsToPlay = false;
    if (m_player)
        m_player->pause();
}

// During a download only the wish is recorded; load() starts the player.
void WayPlayerController::play() {
    if (!m_player || m_source.isEmpty())
        return;
    m_wantsToPlay = true;
    if (!m_loading)
        m_player->play();
}

// Uncovering just clears the flag: playback resumes when play() is called.
void WayPlayerController::setCovered(bool covered) {
    m_covered = covered;
    if (covered)
        pause();
}

// Gives the view back to the page, so deleting the content that held it does not delete the view.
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
    // Runs the placing in setLoading() again, to keep the spinner centred in the new size.
    if (m_player && watched == m_player->widget() && event->type() == QEvent::Resize && m_loading)
        setLoading(true);
    return QObject::eventFilter(watched, event);
}
