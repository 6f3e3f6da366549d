/*
 * Positions go from latitude and longitude to world pixels and back, and MapCamera builds every
 * move from that pair. Its centre is kept normalized, so panning across the date line goes on
 * without a jump. panBy rests on fromScreen, and zoomAround on both screen conversions and panBy.
 */
#include "TileMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TileMath {

double worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

LatLng normalized(const LatLng &point) {
    const double lat = std::clamp(point.latitude(), -kMaxLatitude, kMaxLatitude);
    // Values in range are kept exactly as given (a place chosen by its digits stays those digits).
    if (point.longitude() >= -180.0 && point.longitude() < 180.0)
        return LatLng(lat, point.longitude());
    // 190 gives 10 and ends as -170. For -190 fmod keeps the sign and gives -10, so a turn is
    // added and the result is 170.
    double lng = std::fmod(point.longitude() + 180.0, 360.0);
    if (lng < 0)
        lng += 360.0;
    return LatLng(lat, lng - 180.0);
}

QPointF project(const LatLng &point, double zoom) {
    const double size = worldSize(zoom);
    // Without the clamp the logarithm would run off towards infinity at the poles; at the limit y
    // is 0 in the north and the world size in the south.
    const double lat = std::clamp(point.latitude(), -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.longitude() + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

LatLng unproject(const QPointF &pixel, double zoom) {
    const double size = worldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * pixel.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return LatLng(lat, lng);
}

int wrap(int index, int z) {
    // The bound of 30 keeps the shift within an int. At level 2 there are 4 tiles, so -1 becomes 3
    // and 5 becomes 1.
    const int n = 1 << std::clamp(z, 0, 30);
    while (index < 0)
        index += n;
    return index % n;
}

} // namespace TileMath

void MapCamera::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, TileMath::kMinZoom, TileMath::kMaxZoom);
}

QPointF MapCamera::toScreen(const LatLng &point, const QSizeF &size) const {
    const double world = TileMath::worldSize(m_zoom);
    const QPointF c = TileMath::project(m_center, m_zoom);
    const QPointF p = TileMath::project(point, m_zoom);
    double dx = p.x() - c.x();
    // The copy of the world nearest the centre, so a marker across the date line shows.
    dx -= std::round(dx / world) * world;
    return {size.width() / 2.0 + dx, size.height() / 2.0 + (p.y() - c.y())};
}

LatLng MapCamera::fromScreen(const QPointF &screen, const QSizeF &size) const {
    const QPointF c = TileMath::project(m_center, m_zoom);
    const QPointF p = c + (screen - QPointF(size.width() / 2.0, size.height() / 2.0));
    return TileMath::normalized(TileMath::unproject(p, m_zoom));
}

void MapCamera::panBy(const QPointF &delta, const QSizeF &size) {
    const QPointF middle(size.width() / 2.0, size.height() / 2.0);
    // The point now delta before the middle becomes the centre, so the picture moves by delta.
    m_center = fromScreen(middle - delta, size);
}

void MapCamera::zoomAround(const QPointF &screen, double zoom, const QSizeF &size) {
    // Must be read before setZoom, while the old zoom still tells what lies under the pointer. One
    // level in, a point 100 pixels right of the middle lands at 200, and the pan takes it back by
    // 100.
    const LatLng anchor = fromScreen(screen, size);
    setZoom(zoom);
    // Put the anchor back under the same screen point.
    const QPointF now = toScreen(anchor, size);
    panBy(screen - now, size);
}
