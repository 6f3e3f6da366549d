/*
 * Turns wheel events seen through an event filter into a pull distance and a signal. Wheel events
 * that reach the filter restart m_rest, whose timeout runs end(), so the distance and m_spent last
 * until the wheel falls quiet, a touchpad gesture begins or a downward turn clears them.
 */
#include "PullGesture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

PullGesture::PullGesture(QAbstractScrollArea *area)
    : QObject(area)
    , m_rest(new QTimer(this)) {
    m_rest->setSingleShot(true);
    m_rest->setInterval(kRestMs);
    connect(m_rest, &QTimer::timeout, this, &PullGesture::end);
    setArea(area);
}

PullGesture::PullGesture(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_rest(new QTimer(this)) {
    m_rest->setSingleShot(true);
    m_rest->setInterval(kRestMs);
    connect(m_rest, &QTimer::timeout, this, &PullGesture::end);
    owner->installEventFilter(this);
}

void PullGesture::setArea(QAbstractScrollArea *area) {
    // m_area is a QPointer, so an area that has been destroyed reads as null and is skipped.
    if (m_area)
        m_area->viewport()->removeEventFilter(this);
    m_area = area;
    if (area)
        area->viewport()->installEventFilter(this);
}

void PullGesture::setRestInterval(int ms) {
    m_rest->setInterval(ms);
}

bool PullGesture::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    const auto *wheel = static_cast<QWheelEvent *>(event);
    // Fingers down on a touchpad start a new gesture.
    if (wheel->phase() == Qt::ScrollBegin)
        end();
    // This must follow end(), which stops the timer. It comes before the area check so that wheel
    // events on the owner prolong the gesture though they add no distance.
    m_rest->start();
    if (watched == m_owner || !m_area || watched != m_area->viewport())
        return false;
    // Touchpads report pixels; a wheel notch (120) counts as 60.
    const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 2 : wheel->pixelDelta().y();
    const QScrollBar *bar = m_area->verticalScrollBar();
    if (dy > 0 && bar->value() == bar->minimum()) {
        if (!m_spent) {
            setDistance(m_distance + dy);
            // Two notches of 60 make 120 and pass the limit of 100; exactly 100 would not.
            if (m_distance > kReloadDistance) {
                // Set before the signal, so slots already read spent() as true.
                m_spent = true;
                emit pulled();
            }
        }
        return true; // nothing to scroll above the top
    }
    if (dy != 0) {
        // Turning down ends the pull; the gesture ends with it.
        m_spent = false;
        setDistance(0);
    }
    return false;
}

void PullGesture::end() {
    m_rest->stop();
    m_spent = false;
    setDistance(0);
}

void PullGesture::setDistance(qreal distance) {
    if (distance == m_distance)
        return;
    m_distance = distance;
    emit distanceChanged(distance);
}
