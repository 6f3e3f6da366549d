#include "MarkerLayer.h"

#include "generated/S.h"

#include "classes/ImageCache.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>

namespace {

constexpr qint64 kPictureBytes = 8ll * 1024 * 1024;

int pictureSide() {
    return MarkerLayer::kDiameter + 2 * MarkerLayer::kShadowBlur;
}

} // namespace

MarkerLayer::MarkerLayer(TileMapView *map)
    : QObject(map)
    , m_map(map)
    , m_pictures(kPictureBytes) {
    map->addLayer(this);
    // A poster that arrives replaces its marker's placeholder.
    connect(&ImageCache::shared(), &ImageCache::loaded, this, [this](const QUrl &url) {
        const QString key = url.toString();
        for (const MarkerModel &m : std::as_const(m_markers)) {
            if (m.img == key) {
                for (const QString &ratio : std::as_const(m_ratios))
                    m_pictures.remove(key + ratio);
                if (m_map)
                    m_map->update();
                return;
            }
        }
    });
}

void MarkerLayer::setMarkers(const QList<MarkerModel> &markers) {
    m_markers = markers;
    if (m_map)
        m_map->update();
}

QPixmap MarkerLayer::picture(const QString &img, qreal dpr) {
    // Made at the screen's own ratio: a 2x picture shrunk to 1.25 or 1.5 is soft.
    const qreal scale = dpr > 0 ? dpr : 1.0;
    const QString ratio = QStringLiteral("@%1").arg(scale);
    m_ratios.insert(ratio);
    const QString key = img + ratio;
    if (QPixmap *p = m_pictures.object(key))
        return *p;
    const QUrl url(img);
    const QImage poster = ImageCache::isAllowed(url) ? ImageCache::shared().cached(url) : QImage();
    if (poster.isNull()) {
        if (ImageCache::isAllowed(url))
            ImageCache::shared().request(url, ImageCache::shownPixels(QSizeF(kDiameter, kDiameter), scale));
        // Until the poster comes: the ring on black, one picture (kept under "") for all.
        if (!img.isEmpty())
            return picture(QString(), dpr);
    }

    const int side = pictureSide();
    QPixmap pixmap(ImageCache::shownPixels(QSizeF(side, side), scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(side / 2.0, side / 2.0);
    const ThemeData &t = Theme::darkThemeData();
    // The shadow: a soft blue-grey disc fading out over the blur distance.
    QRadialGradient glow(c, kDiameter / 2.0 + kShadowBlur);
    QColor inner = t.markerShadow;
    inner.setAlpha(150);
    QColor outer = t.markerShadow;
    outer.setAlpha(0);
    glow.setColorAt(double(kDiameter) / (kDiameter + 2 * kShadowBlur), inner);
    glow.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, kDiameter / 2.0 + kShadowBlur, kDiameter / 2.0 + kShadowBlur);
    p.setBrush(t.markerRing);
    p.drawEllipse(c, kDiameter / 2.0, kDiameter / 2.0);
    const double r = kDiameter / 2.0 - kRing;
    p.setBrush(t.markerFill);
    p.drawEllipse(c, r, r);
    if (!poster.isNull()) {
        QPainterPath circle;
        circle.addEllipse(c, r, r);
        p.setClipPath(circle);
        // Cover: the poster fills the circle, cut at its longer side.
        const QSizeF target(2 * r, 2 * r);
        const QSizeF size = QSizeF(poster.size()).scaled(target, Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(c - QPointF(size.width() / 2, size.height() / 2), size), poster);
    }
    p.end();
    m_pictures.insert(key, new QPixmap(pixmap), int(pixmap.width() * pixmap.height() * 4));
    return pixmap;
}

void MarkerLayer::paint(QPainter &painter, const TileMapView &map) {
    // Only markers that reach into the part being drawn (a strip, while the map is dragged).
    const QRegion &region = map.paintRegion();
    const QRectF area =
        QRectF(region.boundingRect()).adjusted(-pictureSide(), -pictureSide(), pictureSide(), pictureSide());
    const qreal dpr = map.devicePixelRatioF();
    const double half = pictureSide() / 2.0;
    for (MarkerModel &marker : m_markers) {
        marker.offset = map.toScreen(marker.geo);
        if (!area.contains(marker.offset))
            continue;
        const QRect box(int(marker.offset.x() - half), int(marker.offset.y() - half), pictureSide() + 1,
                        pictureSide() + 1);
        if (!region.intersects(box))
            continue;
        painter.drawPixmap(QPointF(marker.offset.x() - half, marker.offset.y() - half),
                           picture(marker.img, dpr));
    }
}

bool MarkerLayer::click(const QPointF &point, const TileMapView &map) {
    // The last drawn is on top.
    for (auto it = m_markers.crbegin(); it != m_markers.crend(); ++it) {
        const QPointF at = map.toScreen(it->geo);
        const QPointF d = point - at;
        if (d.x() * d.x() + d.y() * d.y() <= (kDiameter / 2.0) * (kDiameter / 2.0)) {
            emit markerClicked(it->uuid);
            return true;
        }
    }
    return false;
}

QList<MapItem> MarkerLayer::accessibleItems(const TileMapView &map) const {
    QList<MapItem> out;
    const QRectF view(QPointF(0, 0), QSizeF(map.size()));
    const double r = kDiameter / 2.0;
    for (const MarkerModel &marker : m_markers) {
        const QPointF at = map.toScreen(marker.geo);
        const QRectF box(at.x() - r, at.y() - r, kDiameter, kDiameter);
        if (!view.intersects(box))
            continue;
        const QString place = QString::number(marker.geo.latitude(), 'f', 5) + QStringLiteral(", ") +
                              QString::number(marker.geo.longitude(), 'f', 5);
        QPointer<MarkerLayer> self(const_cast<MarkerLayer *>(this));
        const QString uuid = marker.uuid;
        out.append({uuid, S::of(m_map).a11y_marker(place), box, [self, uuid] {
                        if (self)
                            emit self->markerClicked(uuid);
                    }});
    }
    return out;
}
