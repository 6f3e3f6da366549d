/*
 * The bar is a passive view: the constructor builds the row of controls and wires them to the
 * bar's signals, and the slots push player state back into them. A click on play or mute leaves
 * its icon alone until setPlaying or setMuted is called. Position and duration are kept in
 * milliseconds beside the slider, and the time label is rebuilt from both whenever either changes.
 * Icons are painted on first use and shared by every bar through one cache.
 */
#include "PlayerControlBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <tuple>

namespace {

// Part seconds are dropped and minutes do not roll over into hours: 3725000 ms is 3725 s and reads
// "62:05". Two digits is a minimum width, so longer times simply grow.
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

// The values double as indices into the cache in glyph(), so a new symbol needs a larger array
// there as well as a case in drawGlyph.
enum class Glyph { Play, Pause, Volume, Muted, FullScreen };

// The bar's symbols, drawn: emoji and symbol characters are missing from many fonts.
QIcon drawGlyph(Glyph kind) {
    // The coordinates below lie on a 20 by 20 grid; the pixmap holds 40 by 40 pixels at ratio 2,
    // which keeps the shapes sharp on dense screens.
    constexpr int size = 20;
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    switch (kind) {
    case Glyph::Play:
        p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(16, 10), QPointF(6, 16)}));
        break;
    case Glyph::Pause:
        p.drawRect(QRectF(5, 4, 3, 12));
        p.drawRect(QRectF(12, 4, 3, 12));
        break;
    case Glyph::Volume:
    case Glyph::Muted: {
        p.drawPolygon(QPolygonF(
            {QPointF(3, 8), QPointF(6, 8), QPointF(10, 4), QPointF(10, 16), QPointF(6, 12), QPointF(3, 12)}));
        p.setBrush(Qt::NoBrush);
        if (kind == Glyph::Volume) {
            // Qt measures arcs in sixteenths of a degree from three o'clock: starting at -60 and
            // spanning 120 centres the wave on the speaker's right.
            p.drawArc(QRectF(8, 6, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(8, 3, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(13, 7), QPointF(18, 13));
            p.drawLine(QPointF(18, 7), QPointF(13, 13));
        }
        break;
    }
    case Glyph::FullScreen: {
        // drawPath fills open subpaths too, so with the white brush each corner would become a
        // solid triangle.
        p.setBrush(Qt::NoBrush);
        QPainterPath corners;
        for (const auto &[a, b, c] : {std::tuple{QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)},
                                      std::tuple{QPointF(12, 3), QPointF(17, 3), QPointF(17, 8)},
                                      std::tuple{QPointF(17, 12), QPointF(17, 17), QPointF(12, 17)},
                                      std::tuple{QPointF(8, 17), QPointF(3, 17), QPointF(3, 12)}}) {
            // Each moveTo starts a new subpath, which keeps the four corners from being joined up.
            corners.moveTo(a);
            corners.lineTo(b);
            corners.lineTo(c);
        }
        p.drawPath(corners);
        break;
    }
    }
    return QIcon(pm);
}

// Drawn once each; the bar changes its icons on every change of state.
QIcon glyph(Glyph kind) {
    // A static local is built on the first call, not at program load, when there may be no
    // application yet to make pixmaps for.
    static std::array<QIcon, 5> cache;
    QIcon &icon = cache[size_t(kind)];
    if (icon.isNull())
        icon = drawGlyph(kind);
    return icon;
}

} // namespace

// The children start without a parent; adding them to the layout installed on this widget hands
// them over, and the bar then deletes them.
PlayerControlBar::PlayerControlBar(QWidget *parent)
    : QWidget(parent)
    , m_playButton(new QToolButton)
    , m_position(new QSlider(Qt::Horizontal))
    , m_time(new QLabel(QStringLiteral("00:00 / 00:00")))
    , m_muteButton(new QToolButton)
    , m_volume(new QSlider(Qt::Horizontal)) {
    setObjectName(QStringLiteral("controlBar"));
    // Drawn over the black of the player, whatever the application's colours.
    setStyleSheet(
        QStringLiteral("QToolButton { border: none; color: white; font-size: 16px; padding: 4px 8px; }"
                       "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,60); "
                       "border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: #43A047; border-radius: 2px; }"
                       "QSlider::handle:horizontal { width: 12px; margin: -4px 0; background: white; "
                       "border-radius: 6px; }"));
    m_playButton->setObjectName(QStringLiteral("playPause"));
    m_position->setObjectName(QStringLiteral("position"));
    m_time->setObjectName(QStringLiteral("time"));
    m_muteButton->setObjectName(QStringLiteral("mute"));
    m_volume->setObjectName(QStringLiteral("volume"));
    // Range and value are set before valueChanged is connected below, so building the bar emits no
    // volumeChanged.
    m_volume->setRange(0, 100);
    m_volume->setValue(100);
    m_volume->setFixedWidth(80);
    auto *full = new QToolButton;
    full->setObjectName(QStringLiteral("fullScreen"));
    full->setIcon(glyph(Glyph::FullScreen));
    full->setToolTip(QStringLiteral("Full screen"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_playButton);
    // The stretch of 1 gives the position slider all the spare width.
    layout->addWidget(m_position, 1);
    layout->addWidget(m_time);
    layout->addWidget(m_muteButton);
    layout->addWidget(m_volume);
    layout->addWidget(full);

    connect(m_playButton, &QToolButton::clicked, this, &PlayerControlBar::playPauseClicked);
    connect(m_muteButton, &QToolButton::clicked, this, &PlayerControlBar::muteClicked);
    connect(full, &QToolButton::clicked, this, &PlayerControlBar::fullScreenClicked);
    connect(m_volume, &QSlider::valueChanged, this, &PlayerControlBar::volumeChanged);
    // sliderMoved comes from dragging, not from setValue, so the updates made by setPosition do
    // not return as seek requests. valueChanged would send each one back to the player.
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) { emit seekRequested(ms); });
    // Gives both buttons their first icon and tooltip, which were not set above.
    setPlaying(false);
    setMuted(false);
}

// The slider itself holds the volume; there is no second copy to keep in step.
int PlayerControlBar::volume() const {
    return m_volume->value();
}

// Icon and tooltip both name what a click will do, so the pause symbol shows while playing.
void PlayerControlBar::setPlaying(bool playing) {
    m_playButton->setIcon(glyph(playing ? Glyph::Pause : Glyph::Play));
    m_playButton->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

// Here the icon shows the present state, while the tooltip names what a click will do.
void PlayerControlBar::setMuted(bool muted) {
    m_muteButton->setIcon(glyph(muted ? Glyph::Muted : Glyph::Volume));
    m_muteButton->setToolTip(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
}

// The slider clamps to 0 to 100 and signals real changes only, so setting the same value again
// emits nothing and a two-way binding settles.
void PlayerControlBar::setVolume(int percent) {
    m_volume->setValue(percent);
}

// A shorter range also pulls the slider's value back inside it, while m_positionMs stays as last
// told. The slider counts in int, enough for about 24 days of milliseconds.
void PlayerControlBar::setDuration(qint64 ms) {
    m_durationMs = ms;
    m_position->setRange(0, int(ms));
    showTime();
}

void PlayerControlBar::setPosition(qint64 ms) {
    m_positionMs = ms;
    // While the user holds the handle, playback must not pull it away. The stored position and the
    // label still follow the player.
    if (!m_position->isSliderDown())
        m_position->setValue(int(ms));
    showTime();
}

void PlayerControlBar::showTime() {
    m_time->setText(clock(m_positionMs) + QStringLiteral(" / ") + clock(m_durationMs));
}
