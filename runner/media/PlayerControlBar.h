#pragma once
// The desktop control bar under the picture: play/pause, the position with the time,
// mute, volume and full screen. It shows what it is told and says what the user asked
// for; the player does the playing.

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

class PlayerControlBar final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerControlBar(QWidget *parent = nullptr);

    // 0 to 100.
    int volume() const;

public slots:
    void setPlaying(bool playing);
    void setMuted(bool muted);
    void setVolume(int percent);
    void setDuration(qint64 ms);
    // Moves the position slider unless the user holds it.
    void setPosition(qint64 ms);

signals:
    void playPauseClicked();
    void muteClicked();
    void fullScreenClicked();
    // Also when set by setVolume.
    void volumeChanged(int percent);
    // The user dragged the position slider.
    void seekRequested(qint64 ms);

private:
    void showTime();

    QToolButton *m_playButton;
    QSlider *m_position;
    QLabel *m_time;
    QToolButton *m_muteButton;
    QSlider *m_volume;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
};
