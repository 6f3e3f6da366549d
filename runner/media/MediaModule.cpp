// The media module: the QtMultimedia player and the media-library check, built
// as a library of its own that the host loads on first use, so a start-up that
// shows no video never loads QtMultimedia and the audio and codec libraries it
// brings.

#include "MediaModule.h"

#include "FrameImage.h"
#include "PlayerControlBar.h"

#include "common/PoolJob.h"
#include "facilities/VideoPlayer.h"

#include <QAudioOutput>
#include <QKeyEvent>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <utility>

namespace {

// The picture, painted from the video sink's frames with QPainter. QVideoWidget renders
// through a native window of its own: on X11 that loads the GL stack (some 90 MB
// resident, llvmpipe without a GPU), and without GL it keeps a backing store of the
// window's size that is never freed, so every page that showed a video left one behind.
// Frames arrive in system memory here. Each shown frame is converted and scaled to the
// view on the thread pool (some 3 ms for a 1280×720 preview, the scaling under 1 ms more),
// so the UI thread only copies the result to the screen. One frame is
// converted at a time; frames that arrive meanwhile replace each other, so a slow machine
// drops frames instead of falling behind. A hidden view converts nothing.
class FrameView final : public QWidget {
public:
    explicit FrameView(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_sink(new QVideoSink(this)) {
        setObjectName(QStringLiteral("videoView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_pending = frame;
            convertPending();
        });
    }
    QVideoSink *sink() const { return m_sink; }

    void setFullScreen(bool fullScreen) {
        if (fullScreen == isFullScreen())
            return;
        setWindowFlag(Qt::Window, fullScreen);
        if (fullScreen)
            showFullScreen();
        else
            showNormal();
    }
    QSize sizeHint() const override { return {640, 360}; }
    int framesShown() const { return m_framesShown; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        // Converted at this size already, unless the view was resized since.
        QRectF target(QPointF(), m_image.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(QRectF(rect()).center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
        if (std::exchange(m_unpainted, false))
            ++m_framesShown;
    }
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        convertPending();
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // Paused: the sink's current frame again, at the new size.
        if (!m_pending.isValid())
            m_pending = m_sink->videoFrame();
        convertPending();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Escape && isFullScreen())
            setFullScreen(false);
        else
            QWidget::keyPressEvent(event);
    }

private:
    void convertPending() {
        // One at a time, until its answer is taken.
        if (m_converting || !m_pending.isValid() || !isVisible())
            return;
        m_converting = true;
        const qreal ratio = devicePixelRatioF();
        const QSize target = (QSizeF(size()) * ratio).toSize();
        // Frame, sizes and storage by value: a conversion that outlives the view touches
        // nothing of it. The frame is converted and scaled into the memory of pictures no
        // longer shown (never into m_image, which the view may be painting), so playing
        // maps no new memory per frame.
        PoolJob<Converted>::run(
            this,
            [frame = std::exchange(m_pending, QVideoFrame()), target, ratio,
             storage = std::exchange(m_storage, QImage()),
             scaledStorage = std::exchange(m_scaledStorage, QImage())]() mutable {
                Converted out;
                QImage full = frameImage(frame, &storage);
                if (!full.isNull() && !target.isEmpty() && full.size() != target) {
                    out.shown = scaledFrame(full, target, &scaledStorage);
                    out.scaled = true;
                    out.spareFull = std::move(full);
                } else {
                    out.shown = std::move(full);
                    out.spareFull = std::move(storage);
                }
                out.spareScaled = std::move(scaledStorage);
                out.shown.setDevicePixelRatio(ratio);
                return out;
            },
            [this](Converted converted) {
                m_converting = false;
                // Taken, not copied: the images must have no other holder to be written over.
                QImage previous = std::exchange(m_image, std::move(converted.shown));
                const bool previousScaled = std::exchange(m_imageScaled, converted.scaled);
                m_storage = std::move(converted.spareFull);
                m_scaledStorage = std::move(converted.spareScaled);
                // The picture no longer shown is written over by the conversion after next.
                QImage &slot = previousScaled ? m_scaledStorage : m_storage;
                if (slot.isNull())
                    slot = std::move(previous);
                m_unpainted = !m_image.isNull();
                update();
                convertPending();
            });
    }

    // What a conversion gives: the picture to show, whether it was scaled, and the memory
    // it did not show (the frame at its own size when scaled; storage it did not use),
    // which later frames are written into.
    struct Converted {
        QImage shown;
        bool scaled = false;
        QImage spareFull;
        QImage spareScaled;
    };

    QVideoSink *m_sink;
    bool m_converting = false;
    QVideoFrame m_pending; // the newest frame not converted yet
    QImage m_image;
    bool m_imageScaled = false; // m_image was scaled from the frame's own size
    QImage m_storage;         // a frame at its own size no longer shown, written over by the next conversion
    QImage m_scaledStorage;   // the same for a frame scaled to the view
    bool m_unpainted = false; // m_image not painted yet
    int m_framesShown = 0;
};

// QtMultimedia player with its control bar under the picture. The sound output is made only
// for a source opened unmuted, or once the user unmutes: a muted preview (as the way page
// opens it) decodes no sound and opens no audio device, which saves the sound libraries and,
// on a machine without a sound server, the sink's attempts to connect to one.
class QtVideoPlayer final : public VideoPlayer {
public:
    explicit QtVideoPlayer(QWidget *parent)
        : m_root(new QWidget(parent))
        , m_video(new FrameView)
        , m_bar(new PlayerControlBar)
        , m_player(new QMediaPlayer(m_root)) {
        m_root->setObjectName(QStringLiteral("videoPlayer"));
        m_player->setVideoOutput(m_video->sink());

        auto *layout = new QVBoxLayout(m_root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_video, 1);
        layout->addWidget(m_bar);

        QObject::connect(m_bar, &PlayerControlBar::playPauseClicked, m_root,
                         [this] { isPlaying() ? pause() : play(); });
        QObject::connect(m_bar, &PlayerControlBar::muteClicked, m_root, [this] { setMuted(!isMuted()); });
        QObject::connect(m_bar, &PlayerControlBar::volumeChanged, m_root, [this](int v) {
            m_volume = v / 100.0;
            if (m_audio)
                m_audio->setVolume(m_volume);
        });
        QObject::connect(m_bar, &PlayerControlBar::fullScreenClicked, m_root,
                         [this] { setFullScreen(!m_video->isFullScreen()); });
        QObject::connect(m_bar, &PlayerControlBar::seekRequested, m_player, &QMediaPlayer::setPosition);
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_root, [this](qint64 d) {
            m_bar->setDuration(d);
            refresh();
        });
        QObject::connect(m_player, &QMediaPlayer::positionChanged, m_root, [this](qint64 p) {
            m_bar->setPosition(p);
            refresh();
        });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_root, [this] { refresh(); });
        QObject::connect(m_player, &QMediaPlayer::seekableChanged, m_root, [this] { resumeIfSeekable(); });
        // The preview loops. Not with the player's own loops: its seek back to the start finds
        // nothing more to read from a network source that has ended, and the picture freezes
        // on the last frame. Opening the source again does read it again.
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_root,
                         [this](QMediaPlayer::MediaStatus s) {
                             if (s != QMediaPlayer::EndOfMedia || !m_wantsToPlay)
                                 return;
                             const QUrl source = m_player->source();
                             m_player->setSource(QUrl());
                             m_player->setSource(source);
                             m_player->play();
                         });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_root,
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (onError)
                                 onError(text);
                         });
        refresh();
    }
    ~QtVideoPlayer() override {
        if (m_root)
            m_player->stop();
    }

    QWidget *widget() override { return m_root; }
    void setSource(const QUrl &url) override {
        m_resumeAt = -1;
        if (!url.isEmpty())
            ensureSound(false);
        m_player->setSource(url);
    }
    void play() override {
        m_wantsToPlay = true;
        m_player->play();
    }
    void pause() override {
        m_wantsToPlay = false;
        m_player->pause();
        refresh();
    }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    void setMuted(bool muted) override {
        m_muted = muted;
        if (m_audio)
            m_audio->setMuted(muted);
        else
            ensureSound(true);
        refresh();
    }
    bool isMuted() const override { return m_muted; }
    void setVolume(double volume) override { m_bar->setVolume(int(volume * 100)); }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    void setFullScreen(bool fullScreen) override { m_video->setFullScreen(fullScreen); }
    int framesShown() const override { return m_video->framesShown(); }

private:
    void ensureSound(bool reopen) {
        if (m_audio || m_muted)
            return;
        m_audio = new QAudioOutput(m_root);
        m_audio->setVolume(m_volume);
        const QUrl source = m_player->source();
        if (!reopen || source.isEmpty()) {
            m_player->setAudioOutput(m_audio);
            return;
        }
        // The pipeline takes a sound output only with a source it opens: the source is opened
        // again and goes on where it stood once it can seek.
        const qint64 at = m_player->position();
        const bool playing = isPlaying();
        m_player->setSource(QUrl());
        m_player->setAudioOutput(m_audio);
        m_player->setSource(source);
        m_resumeAt = at > 0 ? at : -1;
        resumeIfSeekable();
        if (playing)
            m_player->play();
    }
    void resumeIfSeekable() {
        if (m_resumeAt < 0 || !m_player->isSeekable())
            return;
        m_player->setPosition(std::exchange(m_resumeAt, -1));
    }
    void refresh() {
        m_bar->setPlaying(isPlaying());
        m_bar->setMuted(isMuted());
        if (onStateChanged)
            onStateChanged();
    }

    QPointer<QWidget> m_root;
    bool m_wantsToPlay = false;
    FrameView *m_video;
    PlayerControlBar *m_bar;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio = nullptr; // made for sound (see above)
    bool m_muted = false;
    double m_volume = 1.0;
    qint64 m_resumeAt = -1; // where a source opened again for sound goes on from
};

class QtVideoPlayerFactory final : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> create(QWidget *parent) override {
        return std::make_unique<QtVideoPlayer>(parent);
    }
};

class QtMediaLibraries final : public MediaLibraries {
public:
    bool canPlayVp9() const override {
        QMediaFormat format;
        return format.supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::VP9);
    }
};

} // namespace

extern "C" LORVANS_MEDIA_EXPORT VideoPlayerFactory *LORVANS_MEDIA_VIDEO_FACTORY(void) {
    static QtVideoPlayerFactory factory;
    return &factory;
}

extern "C" LORVANS_MEDIA_EXPORT MediaLibraries *LORVANS_MEDIA_LIBRARIES(void) {
    static QtMediaLibraries libraries;
    return &libraries;
}
