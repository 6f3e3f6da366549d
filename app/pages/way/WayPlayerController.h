#pragma once
// The way page's one player and the rules it plays by: muted at start, opened again
// only for a new address (a reload of the same way does not restart it), paused while
// the page lies under another screen, while the window is minimized and while the
// application is hidden. Between contents the view waits hidden on the page.
// A preview from the network is downloaded once (PreviewCache) and played from its file,
// since the player opens its source again at every loop; a spinner stands in the view
// meanwhile. When it cannot be kept it is played from the network as before.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class Spinner;
class VideoPlayer;

class WayPlayerController : public QObject {
    Q_OBJECT
public:
    // No player without the video facility; the view is parented to page.
    explicit WayPlayerController(QWidget *page, QObject *parent = nullptr);
    ~WayPlayerController() override;

    VideoPlayer *player() const { return m_player.get(); }
    // The address asked for (not the local file it plays from).
    QString source() const { return m_source; }
    // The preview is being downloaded before it plays.
    bool loading() const { return m_loading; }

    // Opens address unless it is the one already open, and plays it unless covered.
    void open(const QString &address);
    void pause();
    // Plays again what is open, if anything.
    void play();
    void setCovered(bool covered);
    // Back on the page, hidden, while no content holds the view.
    void park();
    // Follows the page's window for minimizing (the page may move to another window).
    void watchWindow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(const QString &address);
    void setLoading(bool loading);
    void releaseSource();

    QWidget *m_page;
    std::unique_ptr<VideoPlayer> m_player;
    QPointer<QWidget> m_window;
    QString m_source;
    Spinner *m_spinner = nullptr;
    bool m_covered = false;
    bool m_loading = false;
    // Play as soon as the source is there (not paused, covered or minimized meanwhile).
    bool m_wantsToPlay = false;
};
