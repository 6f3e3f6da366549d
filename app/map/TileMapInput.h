#pragma once
// The gestures of every map of the client: drag to pan, touchpad pinch, wheel and double
// click to zoom around the pointer, arrows and +/- on the keyboard. It watches its view's
// input events and turns them into camera moves and the signals screens follow; the view
// only paints.

#include <QObject>
#include <QPointF>

class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class TileMapView;

class TileMapInput : public QObject {
    Q_OBJECT
public:
    // Wheel, double click and keys stay within these levels; drags and pinches are not limited.
    static constexpr double kMinUserZoom = 2.0;
    static constexpr double kMaxUserZoom = 18.0;
    static constexpr double kDoubleClickStep = 0.5;
    static constexpr double kPinchStep = 0.02;
    static constexpr int kKeyPanPixels = 120;
    static constexpr double kKeyZoomStep = 0.5;
    // How far (Manhattan, pixels) the pointer moves with the button down before a press is a drag.
    static constexpr int kDragThreshold = 4;

    // Watches view's events from now on; the view owns the handler.
    explicit TileMapInput(TileMapView *view);

signals:
    // A drag or pinch: starts with scale 1, updates with the focal point and the gesture's
    // scale so far, ends once.
    void gestureStarted(const QPointF &focal);
    void gestureUpdated(const QPointF &focal, double scale);
    void gestureEnded();
    // A press and release without a drag that no layer took.
    void tapped(const QPointF &point);
    // The mouse button was let go, after a drag or not; also after a keyboard pan.
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each returns true when the event was the map's and goes no further.
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool doubleClick(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool keyPress(QKeyEvent *event);
    bool nativeGesture(QNativeGestureEvent *event);
    void gestureUpdate(const QPointF &focal, double scale);
    QPointF middle() const;

    TileMapView *m_view;
    // The drag or pinch under way.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pinching = false;
    QPointF m_pressPoint;
    QPointF m_lastFocal;
    double m_lastScale = 1.0;
    double m_pinchScale = 1.0;
};
