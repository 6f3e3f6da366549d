#include "facilities/VideoPlayer.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

QString clock(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

// QtMultimedia player with a desktop control bar under the picture.
class QtVideoPlayer final : public VideoPlayer {
public:
    explicit QtVideoPlayer(QWidget *parent)
        : m_root(new QWidget(parent))
        , m_video(new QVideoWidget)
        , m_player(new QMediaPlayer(m_root))
        , m_audio(new QAudioOutput(m_root))
    {
        m_root->setObjectName(QStringLiteral("videoPlayer"));
        m_root->setStyleSheet(QStringLiteral(
            "QToolButton { border: none; color: white; font-size: 16px; padding: 4px 8px; }"
            "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,60); border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: #43A047; border-radius: 2px; }"
            "QSlider::handle:horizontal { width: 12px; margin: -4px 0; background: white; border-radius: 6px; }"));
        m_player->setVideoOutput(m_video);
        m_player->setAudioOutput(m_audio);
        m_player->setLoops(QMediaPlayer::Infinite);

        m_playButton = new QToolButton;
        m_playButton->setObjectName(QStringLiteral("playPause"));
        m_position = new QSlider(Qt::Horizontal);
        m_position->setObjectName(QStringLiteral("position"));
        m_time = new QLabel(QStringLiteral("00:00 / 00:00"));
        m_muteButton = new QToolButton;
        m_volume = new QSlider(Qt::Horizontal);
        m_volume->setRange(0, 100);
        m_volume->setValue(100);
        m_volume->setFixedWidth(80);
        auto *full = new QToolButton;
        full->setText(QStringLiteral("⛶"));
        full->setToolTip(QStringLiteral("Full screen"));

        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 4, 8, 4);
        bar->addWidget(m_playButton);
        bar->addWidget(m_position, 1);
        bar->addWidget(m_time);
        bar->addWidget(m_muteButton);
        bar->addWidget(m_volume);
        bar->addWidget(full);
        auto *layout = new QVBoxLayout(m_root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_video, 1);
        layout->addLayout(bar);

        QObject::connect(m_playButton, &QToolButton::clicked, m_root, [this] { isPlaying() ? pause() : play(); });
        QObject::connect(m_muteButton, &QToolButton::clicked, m_root, [this] { setMuted(!isMuted()); });
        QObject::connect(m_volume, &QSlider::valueChanged, m_root, [this](int v) { m_audio->setVolume(v / 100.0); });
        QObject::connect(full, &QToolButton::clicked, m_root, [this] { setFullScreen(!m_video->isFullScreen()); });
        QObject::connect(m_position, &QSlider::sliderMoved, m_root, [this](int v) { m_player->setPosition(v); });
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_root, [this](qint64 d) {
            m_position->setRange(0, int(d));
            refresh();
        });
        QObject::connect(m_player, &QMediaPlayer::positionChanged, m_root, [this](qint64 p) {
            if (!m_position->isSliderDown())
                m_position->setValue(int(p));
            refresh();
        });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_root, [this] { refresh(); });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_root,
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (onError)
                                 onError(text);
                         });
        refresh();
    }
    ~QtVideoPlayer() override
    {
        if (m_root)
            m_player->stop();
    }

    QWidget *widget() override { return m_root; }
    void setSource(const QUrl &url) override { m_player->setSource(url); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    void setMuted(bool muted) override
    {
        m_audio->setMuted(muted);
        refresh();
    }
    bool isMuted() const override { return m_audio->isMuted(); }
    void setVolume(double volume) override { m_volume->setValue(int(volume * 100)); }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    void setFullScreen(bool fullScreen) override { m_video->setFullScreen(fullScreen); }

private:
    void refresh()
    {
        m_playButton->setText(isPlaying() ? QStringLiteral("❚❚") : QStringLiteral("▶"));
        m_muteButton->setText(isMuted() ? QStringLiteral("🔇") : QStringLiteral("🔊"));
        m_time->setText(clock(m_player->position()) + QStringLiteral(" / ") + clock(m_player->duration()));
        if (onStateChanged)
            onStateChanged();
    }

    QPointer<QWidget> m_root;
    QVideoWidget *m_video;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QToolButton *m_playButton;
    QToolButton *m_muteButton;
    QSlider *m_position;
    QSlider *m_volume;
    QLabel *m_time;
};

class QtVideoPlayerFactory final : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> create(QWidget *parent) override { return std::make_unique<QtVideoPlayer>(parent); }
};

} // namespace

void VideoOutputPluginRegisterWithRegistrar(const PluginRegistrar &registrar)
{
    registrar.addFacility<VideoPlayerFactory>("VideoPlayerFactory", new QtVideoPlayerFactory);
}
