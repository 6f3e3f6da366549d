/*
 * Draws a 270-degree arc that turns while the widget is shown: the timer advances the angle and
 * asks for a repaint, and paintEvent draws from the angle it finds.
 */
#include "LoadingSpinner.h"

#include "theme/KestroThemeData.h"

#include <QPainter>
#include <QTimer>

LoadingSpinner::LoadingSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_size(size) {
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(size, size);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void LoadingSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_timer->start();
}

// No timer ticks for a spinner nobody sees.
void LoadingSpinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

void LoadingSpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = qMax(2.0, m_size / 10.0);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    p.setPen(QPen(KestroThemeData::darkThemeData().secondary, w, Qt::SolidLine, Qt::RoundCap));
    // QPainter takes angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // negating the growing angle turns the arc clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}
