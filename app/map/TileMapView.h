#pragma once
// A slippy map: tiles of the nearest level for a fractional zoom (a coarser level scaled
// up, or a finer one scaled down, fills a square until its own tile arrives), layers
// drawn over them, and the gestures of every map of the client: drag to pan, touchpad
// pinch, wheel and double click to zoom around the pointer, arrows and +/- on the keyboard.
// The attribution the tile servers require is always drawn in a corner.

#include "TileMath.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class TileLoader;
class TileMapView;

// Something drawn over the tiles (markers); it may take a click.
class MapLayer {
public:
    virtual ~MapLayer() = default;
    virtual void paint(QPainter &painter, const TileMapView &map) = 0;
    // True when the click at point was the layer's.
    virtual bool click(const QPointF &point, const TileMapView &map) {
        Q_UNUSED(point);
        Q_UNUSED(map);
        return false;
    }
};

class TileMapView : public QWidget {
    Q_OBJECT
public:
    // Wheel and double click stay within these levels; drags and pinches are not limited.
    static constexpr double kMinUserZoom = 2.0;
    static constexpr double kMaxUserZoom = 18.0;
    static constexpr double kDoubleClickStep = 0.5;
    static constexpr double kPinchStep = 0.02;
    static constexpr int kKeyPanPixels = 120;
    static constexpr double kKeyZoomStep = 0.5;

    explicit TileMapView(TileLoader *loader = nullptr, QWidget *parent = nullptr);
    ~TileMapView() override;

    const MapCamera &camera() const { return m_camera; }
    LatLng center() const { return m_camera.center(); }
    double zoom() const { return m_camera.zoom(); }
    void setCenter(const LatLng &center);
    void setZoom(double zoom);
    void setCamera(const MapCamera &camera);
    QPointF toScreen(const LatLng &point) const { return m_camera.toScreen(point, size()); }
    LatLng fromScreen(const QPointF &point) const { return m_camera.fromScreen(point, size()); }
    void panBy(const QPointF &delta);
    void zoomAround(const QPointF &point, double zoom);

    // Layers are drawn in the order added; the view does not own them.
    void addLayer(MapLayer *layer);
    void setCornerRadius(int radius);
    // The tiles the last paint showed (at its level), for tests and benchmarks.
    QList<TileId> visibleTiles() const;
    int tileLevel() const;
    // The part of the view the paint under way draws; layers may skip what lies outside.
    const QRegion &paintRegion() const { return m_paintRegion; }
    // Where the attribution stands, for tests.
    QRect attributionRect() const;

signals:
    // A drag or pinch: starts with scale 1, updates with the focal point and the gesture's
    // scale so far, ends once.
    void gestureStarted(const QPointF &focal);
    void gestureUpdated(const QPointF &focal, double scale);
    void gestureEnded();
    // A press and release without a drag that no layer took.
    void tapped(const QPointF &point);
    // The mouse button (or touch) was let go, after a drag or not; also after a keyboard pan.
    void released();
    // Centre or zoom changed, by a gesture or a call.
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onGestureUpdate(const QPointF &focal, double scale);
    void paintTiles(QPainter &painter);
    bool paintFallback(QPainter &painter, const TileId &tile, const QRectF &target);
    void paintAttribution(QPainter &painter);
    void changed();
    // The camera moved by delta screen pixels.
    void moved(const QPointF &delta);
    QRegion fixedParts() const;
    QRect uncovered() const;

    QPointer<TileLoader> m_loader;
    MapCamera m_camera;
    QList<MapLayer *> m_layers;
    QList<TileId> m_visible;
    int m_level = 0;
    int m_cornerRadius = 0;
    QRegion m_paintRegion;
    // The drag or pinch under way.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pinching = false;
    QPointF m_pressPoint;
    QPointF m_lastFocal;
    double m_lastScale = 1.0;
    double m_pinchScale = 1.0;
};
