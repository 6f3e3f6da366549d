#pragma once
// The video facility: a player widget with its desktop control overlay
// (play/pause, position, volume, full screen). Callbacks instead of signals keep
// the interface free of moc, so host and library can both implement or use it.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // The view with its controls; owned by the player's parent widget.
    virtual QWidget *widget() = 0;
    virtual void setSource(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    virtual void setVolume(double volume) = 0; // 0.0 to 1.0
    virtual qint64 position() const = 0;       // ms
    virtual qint64 duration() const = 0;       // ms
    virtual void setPosition(qint64 ms) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    // Video frames painted on screen since the player was made (a player that says it plays
    // may still show nothing).
    virtual int framesShown() const = 0;
    // Called on the UI thread whenever playing, position or errors change.
    std::function<void()> onStateChanged;
    std::function<void(const QString &)> onError;
};

class VideoPlayerFactory {
public:
    virtual ~VideoPlayerFactory() = default;
    // The player's widget is parented to parent; the player object is the caller's.
    virtual std::unique_ptr<VideoPlayer> create(QWidget *parent) = 0;
};

// What the native media libraries of this machine can play.
class MediaLibraries {
public:
    virtual ~MediaLibraries() = default;
    virtual bool canPlayVp9() const = 0;
};
