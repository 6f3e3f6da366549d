#pragma once
// Web-Mercator arithmetic of the tile map: world pixels at a (fractional) zoom, the
// tile under a pixel, and the camera that turns latitude/longitude into points of a
// view and back. Pure functions, so they can be checked as tables.

#include "records/LatLng.h"

#include <QHashFunctions>
#include <QPointF>
#include <QSizeF>

namespace TileMath {

constexpr int kTileSize = 256;
// The latitude where the square Mercator world ends.
constexpr double kMaxLatitude = 85.05112877980659;
constexpr double kMinZoom = 0.0;
constexpr double kMaxZoom = 19.0;

// Width (and height) of the world in pixels at zoom.
double worldSize(double zoom);
// World pixel of a point at zoom: x from 0 at -180 to worldSize at +180, y from the north.
QPointF project(const LatLng &point, double zoom);
LatLng unproject(const QPointF &pixel, double zoom);
// Longitude into [-180, 180), latitude into the Mercator range.
LatLng normalized(const LatLng &point);
// The tile index wrapped into [0, 2^z): negatives raised by 2^z, then modulo.
int wrap(int index, int z);

} // namespace TileMath

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileId &, const TileId &) = default;
};

inline size_t qHash(const TileId &t, size_t seed = 0) {
    return qHashMulti(seed, t.z, t.x, t.y);
}

// What a map shows: its centre and zoom, and the view size it is drawn in.
class MapCamera {
public:
    MapCamera() = default;
    MapCamera(const LatLng &center, double zoom)
        : m_center(TileMath::normalized(center))
        , m_zoom(zoom) {}

    LatLng center() const { return m_center; }
    double zoom() const { return m_zoom; }
    void setCenter(const LatLng &center) { m_center = TileMath::normalized(center); }
    // Kept within the tile servers' levels whatever a gesture asks.
    void setZoom(double zoom);

    // Screen point of a point in a view of size; the copy of the world nearest the centre.
    QPointF toScreen(const LatLng &point, const QSizeF &size) const;
    LatLng fromScreen(const QPointF &screen, const QSizeF &size) const;
    // Moves the picture by delta screen pixels (a drag to the right shows what was left).
    void panBy(const QPointF &delta, const QSizeF &size);
    // Sets the zoom and keeps the point under screen where it was.
    void zoomAround(const QPointF &screen, double zoom, const QSizeF &size);

    friend bool operator==(const MapCamera &, const MapCamera &) = default;

private:
    LatLng m_center{0, 0};
    double m_zoom = 0;
};
