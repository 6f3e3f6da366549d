#include "MarkerLayer.h"

#include "common/PoolJob.h"
#include "generated/S.h"

#include "classes/ImageCache.h"
#include "common/FilePrivate.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QUrl>

namespace {
namespace LORVANS_UNITY_ID {

// The limit counts pixel bytes. A picture is 68 by 68 at scale 1, or 18,496 bytes, so about 453
// fit; at scale 2 it takes 73,984 bytes and about 113 fit.
constexpr qint64 kPictureBytes = 8ll * 1024 * 1024;

int pictureSide() {
    return MarkerLayer::kDiameter + 2 * MarkerLayer::kShadowBlur;
}

struct MarkerColours {
    QColor shadow, ring, fill;
};

// The ring, the shadow and the poster's cover in its circle (none: the ring on its fill).
// Plain QImage painting, so it runs on any thread.
QImage drawMarker(const QImage &poster, qreal scale, const MarkerColours &colours) {
    const int side = pictureSide();
    QImage image(ImageCache::shownPixels(QSizeF(side, side), scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(side / 2.0, side / 2.0);
    constexpr int d = MarkerLayer::kDiameter;
    constexpr int blur = MarkerLayer::kShadowBlur;
    // The shadow: a soft blue-grey disc fading out over the blur distance.
    QRadialGradient glow(c, d / 2.0 + blur);
    QColor inner = colours.shadow;
    inner.setAlpha(150);
    QColor outer = colours.shadow;
    outer.setAlpha(0);
    glow.setColorAt(double(d) / (d + 2 * blur), inner);
    glow.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, d / 2.0 + blur, d / 2.0 + blur);
    p.setBrush(colours.ring);
    p.drawEllipse(c, d / 2.0, d / 2.0);
    const double r = d / 2.0 - MarkerLayer::kRing;
    p.setBrush(colours.fill);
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
    return image;
}

MarkerColours markerColours() {
    const ThemeData &t = Theme::darkThemeData();
    return {t.markerShadow, t.markerRing, t.markerFill};
}

} // namespace LORVANS_UNITY_ID
} // namespace

using LORVANS_UNITY_ID::pictureSide;

MarkerLayer::MarkerLayer(TileMapView *map)
    : QObject(map)
    , m_map(map)
    , m_pictures(LORVANS_UNITY_ID::kPictureBytes) {
    map->addLayer(this);
    // A poster that arrives replaces its marker's placeholder.
    connect(&ImageCache::shared(), &ImageCache::loaded, this, [this](const QUrl &url) {
        const QString key = url.toString();
        for (const MarkerModel &m : std::as_const(m_markers)) {
            if (m.img == key) {
                for (const QString &ratio : std::as_const(m_ratios)) {
                    m_pictures.remove(key + ratio);
                    m_drawing.remove(key + ratio);
                }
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
        const QPixmap ring =
            QPixmap::fromImage(LORVANS_UNITY_ID::drawMarker({}, scale, LORVANS_UNITY_ID::markerColours()));
        m_pictures.insert(key, new QPixmap(ring), int(ring.width() * ring.height() * 4));
        return ring;
    }
    // Hundreds of posters may come between two frames: their pictures are drawn on the
    // thread pool (some 0.3 ms each), all that a paint met in one task started after it
    // (a task each woke a worker that took the core from the UI thread hundreds of times),
    // and a marker keeps its ring until its own is done.
    if (!m_drawing.contains(key)) {
        m_drawing.insert(key, ++m_tickets);
        m_toDraw.append({key, poster, scale});
        if (m_toDraw.size() == 1)
            QTimer::singleShot(0, this, &MarkerLayer::drawQueued);
    }
    return picture(QString(), dpr);
}

void MarkerLayer::drawQueued() {
    struct Drawn {
        QString key;
        quint64 ticket;
        QImage image;
    };
    QList<Drawn> batch;
    QList<QImage> posters;
    QList<qreal> scales;
    for (const Queued &q : std::as_const(m_toDraw)) {
        batch.append({q.key, m_drawing.value(q.key), {}});
        posters.append(q.poster);
        scales.append(q.scale);
    }
    m_toDraw.clear();
    const LORVANS_UNITY_ID::MarkerColours colours = LORVANS_UNITY_ID::markerColours();
    PoolJob<QList<QImage>>::run(
        this,
        [posters, scales, colours] {
            QList<QImage> out;
            out.reserve(posters.size());
            for (qsizetype i = 0; i < posters.size(); ++i)
                out.append(LORVANS_UNITY_ID::drawMarker(posters[i], scales[i], colours));
            return out;
        },
        [this, batch](const QList<QImage> &images) {
            for (qsizetype i = 0; i < batch.size() && i < images.size(); ++i) {
                // A poster that came again meanwhile (decoded larger) is drawn anew.
                if (m_drawing.value(batch[i].key) != batch[i].ticket)
                    continue;
                m_drawing.remove(batch[i].key);
                m_pictures.insert(batch[i].key, new QPixmap(QPixmap::fromImage(images[i])),
                                  int(images[i].sizeInBytes()));
            }
            if (m_map)
                m_map->update();
        });
}

void MarkerLayer::paint(QPainter &painter, const TileMapView &map) {
    // Only markers that reach into the part being drawn (a strip, while the map is dragged).
    const QRegion &region = map.paintRegion();
    // A cheap first test on the bounding box, widened by a full picture so that markers centred
    // just outside still count. The region test below is the exact one.
    const QRectF area =
        QRectF(region.boundingRect()).adjusted(-pictureSide(), -pictureSide(), pictureSide(), pictureSide());
    const qreal dpr = map.devicePixelRatioF();
    const double half = pictureSide() / 2.0;
    for (MarkerModel &marker : m_markers) {
        marker.offset = map.toScreen(marker.geo);
        if (!area.contains(marker.offset))
            continue;
        // The extra pixel makes up for cutting the corner to whole numbers: a picture from 66.7 to
        // 134.7 gets a box starting at 66 and 69 wide, which still covers its right edge.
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
        // Compares squares to avoid a root; the limit is 24 * 24 = 576. A click 15 and 18 off the
        // centre gives 549 and hits, one 17 and 17 off gives 578 and misses. The ring counts, the
        // shadow does not.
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
