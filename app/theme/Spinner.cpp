/*
 * A timer turns a three-quarter arc clockwise by 8 degrees every 16 ms, a full turn in 45 ticks.
 * Show and hide events start and stop that timer.
 */
#include "Spinner.h"

#include "Theme.h"

#include <QPainter>
#include <QTimer>

Spinner::Spinner(QWidget *parent, int diameter)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_diameter(diameter) {
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {m_diameter + 8, m_diameter + 8};
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the pen, which lies half outside the box: at a diameter of 36 it is 3.6
    // wide, so 1.8 reaches past each edge.
    const qreal d = qMin<qreal>(m_diameter, qMin(width(), height()) - 4);
    const QRectF box((width() - d) / 2, (height() - d) / 2, d, d);
    QPen pen(Theme::darkThemeData().secondary, qMax<qreal>(2, d / 10));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts angles in 1/16 degree, counter-clockwise.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}
