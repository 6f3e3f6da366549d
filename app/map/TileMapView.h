#pragma once
// A slippy map: tiles of the level nearest the zoom at the device's pixel ratio (a coarser level scaled
// up, or a finer one scaled down, fills a square until its own tile arrives) and layers
// drawn over them. Its gestures are TileMapInput's; the view passes on their signals.
// The attribution the tile servers require is always drawn in a corner.

#include "TileMapInput.h"
#include "TileMath.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>

class TileLoader;
class TileMapView;

// What a layer paints that a user can act on, as assistive technology is told of it.
struct MapItem {
    QString key;  // the same item keeps its key from one query to the next
    QString name; // what a reader says
    QRectF rect;  // in the view's coordinates
    std::function<void()> activate;
};

// Something drawn over the tiles (markers); it may take a click.
class MapLayer {
public:
    virtual ~MapLayer() = default;
    // The items of the layer that stand in the view now.
    virtual QList<MapItem> accessibleItems(const TileMapView &map) const {
        Q_UNUSED(map);
        return {};
    }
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
    // The gestures' limits and steps, where screens and tests know them.
    static constexpr double kMinUserZoom = TileMapInput::kMinUserZoom;
    static constexpr double kMaxUserZoom = TileMapInput::kMaxUserZoom;
    static constexpr double kDoubleClickStep = TileMapInput::kDoubleClickStep;
    static constexpr double kPinchStep = TileMapInput::kPinchStep;
    static constexpr int kKeyPanPixels = TileMapInput::kKeyPanPixels;
    static constexpr double kKeyZoomStep = TileMapInput::kKeyZoomStep;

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
    // Every layer's accessible items, the topmost layer last (TileMapAccessible).
    QList<MapItem> accessibleItems() const;
    // Offers a click to the layers, the topmost (last added) first; true when one took it.
    bool offerClick(const QPointF &point);
    TileMapInput *input() const { return m_input; }
    void setCornerRadius(int radius);
    // The tiles the last paint showed (at its level), for tests and benchmarks.
    QList<TileId> visibleTiles() const;
    int tileLevel() const;
    // The tile level drawn at a zoom on a device of that pixel ratio.
    static int levelFor(double zoom, qreal devicePixelRatio);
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
    void changeEvent(QEvent *event) override;

private:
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
    TileMapInput *m_input;
};
