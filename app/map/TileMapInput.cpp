/*
 * Mouse, wheel, key and touchpad events are caught in eventFilter before the view's own handlers
 * see them and become calls of panBy and zoomAround. Drags, pinches and arrow keys share
 * gestureUpdate, which compares each report with m_lastFocal and m_lastScale, so whoever starts a
 * gesture has to set both first. Wheel, double click and the plus and minus keys go straight to
 * zoomAround and emit no gesture signals. A true result stops the event here; false lets the view
 * have it.
 */
#include "TileMapInput.h"

#include "TileMapView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>

// Called from the view's constructor, when its QWidget part is already built; the cursor and the
// event filter need no more than that.
TileMapInput::TileMapInput(TileMapView *view)
    : QObject(view)
    , m_view(view) {
    m_view->setCursor(Qt::OpenHandCursor);
    m_view->installEventFilter(this);
}

bool TileMapInput::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    // What is not the map's goes on to the view and, ignored there, to its parents.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::NativeGesture:
        return nativeGesture(static_cast<QNativeGestureEvent *>(event));
    default:
        return false;
    }
}

QPointF TileMapInput::middle() const {
    return QPointF(m_view->width() / 2.0, m_view->height() / 2.0);
}

void TileMapInput::gestureUpdate(const QPointF &focal, double scale) {
    // Sent before the camera moves, so a directly connected slot still reads the old centre and
    // zoom; cameraChanged follows with the new ones.
    emit gestureUpdated(focal, scale);
    // A pinch zooms a fixed step per update in the direction the fingers went, so the
    // touchpad's uneven reports make no jumps; a drag pans by what the pointer moved.
    if (scale > m_lastScale) {
        m_lastScale = scale;
        m_view->zoomAround(focal, m_view->zoom() + kPinchStep);
    } else if (scale < m_lastScale) {
        m_lastScale = scale;
        m_view->zoomAround(focal, m_view->zoom() - kPinchStep);
    } else {
        const QPointF delta = focal - m_lastFocal;
        m_lastFocal = focal;
        m_view->panBy(delta);
    }
}

bool TileMapInput::mousePress(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return false;
    m_view->setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    event->accept();
    return true;
}

bool TileMapInput::mouseMove(QMouseEvent *event) {
    if (!m_pressed)
        return true;
    const QPointF point = event->position();
    if (!m_dragging) {
        // 2 pixels right and 1 down add up to 3 and are still a click; 2 and 2 make 4 and start
        // the drag. After that the distance is not tested again, so returning to the start does
        // not make it a click.
        if ((point - m_pressPoint).manhattanLength() < kDragThreshold)
            return true;
        // The drag starts where the button went down, so the map follows the pointer exactly.
        m_dragging = true;
        m_lastFocal = m_pressPoint;
        // The same scale that gestureUpdate gets below, so a drag takes its panning branch
        // whatever value an earlier pinch left here.
        m_lastScale = 1.0;
        m_view->setCursor(Qt::ClosedHandCursor);
        emit gestureStarted(m_pressPoint);
    }
    gestureUpdate(point, 1.0);
    return true;
}

bool TileMapInput::mouseRelease(QMouseEvent *event) {
    // The second release of a double click also ends here: doubleClick does not set m_pressed, so
    // the pair gives one tap and not two.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return true;
    m_pressed = false;
    // Kept in a local because the flags are reset before any layer or slot runs, while the choice
    // between click and drag is still needed below.
    const bool dragged = m_dragging;
    m_dragging = false;
    m_view->setCursor(Qt::OpenHandCursor);
    if (!dragged && !m_view->offerClick(event->position()))
        emit tapped(event->position());
    emit released();
    if (dragged)
        emit gestureEnded();
    return true;
}

bool TileMapInput::doubleClick(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_view->zoomAround(event->position(),
                           std::clamp(m_view->zoom() + kDoubleClickStep, kMinUserZoom, kMaxUserZoom));
        event->accept();
    }
    return true;
}

bool TileMapInput::wheel(QWheelEvent *event) {
    // The scroll distance in pixels, downwards positive; a wheel notch counts 100.
    const double distance =
        !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * 100.0 / 120.0;
    // A purely sideways scroll has no vertical distance and is left to the view and its parents.
    if (distance == 0)
        return false;
    // One notch up is an angle of 120, so the distance is -100 and the zoom rises by 0.1.
    const double target = std::clamp(m_view->zoom() - distance / 1000.0, kMinUserZoom, kMaxUserZoom);
    if (target != m_view->zoom())
        m_view->zoomAround(event->position(), target);
    // Accepted even when the zoom is already at its limit, so a scroll area around the map does
    // not start to move there.
    event->accept();
    return true;
}

bool TileMapInput::keyPress(QKeyEvent *event) {
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        // The delta moves the picture, not the camera: the left arrow pushes the picture right and
        // shows what lay to the west.
        delta = QPointF(kKeyPanPixels, 0);
        break;
    case Qt::Key_Right:
        delta = QPointF(-kKeyPanPixels, 0);
        break;
    case Qt::Key_Up:
        delta = QPointF(0, kKeyPanPixels);
        break;
    case Qt::Key_Down:
        delta = QPointF(0, -kKeyPanPixels);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        const double step = event->key() == Qt::Key_Minus ? -kKeyZoomStep : kKeyZoomStep;
        m_view->zoomAround(middle(), std::clamp(m_view->zoom() + step, kMinUserZoom, kMaxUserZoom));
        event->accept();
        return true;
    }
    default:
        return false;
    }
    // An arrow is a short drag from the middle: the same start, move and end.
    const QPointF from = middle();
    m_lastFocal = from;
    m_lastScale = 1.0;
    emit gestureStarted(from);
    gestureUpdate(from + delta, 1.0);
    emit gestureEnded();
    // The map is at rest again, as after letting go of the mouse.
    emit released();
    event->accept();
    return true;
}

bool TileMapInput::nativeGesture(QNativeGestureEvent *event) {
    const QPointF focal = event->position();
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinching = true;
        m_pinchScale = 1.0;
        m_lastScale = 1.0;
        m_lastFocal = focal;
        emit gestureStarted(focal);
        return true;
    case Qt::ZoomNativeGesture:
        if (m_pinching) {
            // Each report carries only the change since the last one, so the factors are
            // multiplied: two reports of 0.1 give 1.21. The zoom itself moves by kPinchStep for
            // each, 0.04 together.
            m_pinchScale *= 1.0 + event->value();
            gestureUpdate(focal, m_pinchScale);
        }
        return true;
    case Qt::EndNativeGesture:
        // An end without a begin emits nothing, so gestureEnded stays paired with gestureStarted.
        if (m_pinching) {
            m_pinching = false;
            emit gestureEnded();
        }
        return true;
    default:
        return false;
    }
}
