#include "PullGesture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

PullGesture::PullGesture(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
    , m_release(new QTimer(this)) {
    m_release->setSingleShot(true);
    m_release->setInterval(250);
    connect(m_release, &QTimer::timeout, this, [this] { setDistance(0); });
    area->viewport()->installEventFilter(this);
}

bool PullGesture::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_area->viewport() || event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    const auto *wheel = static_cast<QWheelEvent *>(event);
    // Touchpads report pixels; a wheel notch (120) counts as 60.
    const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 2 : wheel->pixelDelta().y();
    const QScrollBar *bar = m_area->verticalScrollBar();
    if (dy > 0 && bar->value() == bar->minimum()) {
        setDistance(m_distance + dy);
        m_release->start();
        return true; // nothing to scroll above the top
    }
    setDistance(0);
    return false;
}

void PullGesture::setDistance(qreal distance) {
    if (distance == m_distance)
        return;
    m_distance = distance;
    emit distanceChanged(distance);
}
