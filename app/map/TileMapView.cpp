#include "TileMapView.h"

#include "TileLoader.h"
#include "TileMapAccessible.h"
#include "generated/S.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// How many levels up a coarser tile may stand in for a missing one.
constexpr int kFallbackLevels = 6;
const QColor kLandColour(0xf2, 0xef, 0xe9);

} // namespace

TileMapView::TileMapView(TileLoader *loader, QWidget *parent)
    : QWidget(parent)
    , m_loader(loader ? loader : &TileLoader::shared())
    , m_camera(LatLng(0, 0), 2)
    , m_input(new TileMapInput(this)) {
    setFocusPolicy(Qt::StrongFocus);
    TileMapAccessible::install(); // before anything asks for the view's interface
    setAccessibleName(S::of(this).a11y_map());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMinimumSize(120, 120);
    connect(m_input, &TileMapInput::gestureStarted, this, &TileMapView::gestureStarted);
    connect(m_input, &TileMapInput::gestureUpdated, this, &TileMapView::gestureUpdated);
    connect(m_input, &TileMapInput::gestureEnded, this, &TileMapView::gestureEnded);
    connect(m_input, &TileMapInput::tapped, this, &TileMapView::tapped);
    connect(m_input, &TileMapInput::released, this, &TileMapView::released);
    connect(m_loader, &TileLoader::tileLoaded, this, [this](const TileId &tile) {
        if (tile.z <= m_level + 1 && m_visible.size() > 0)
            update();
    });
}

TileMapView::~TileMapView() {
    // The loader keeps wants by the map's address, so an entry left behind would keep tiles wanted
    // for a map that no longer exists.
    if (m_loader)
        m_loader->release(this);
}

void TileMapView::setCenter(const LatLng &center) {
    m_camera.setCenter(center);
    changed();
}

void TileMapView::setZoom(double zoom) {
    m_camera.setZoom(zoom);
    changed();
}

void TileMapView::setCamera(const MapCamera &camera) {
    m_camera = camera;
    changed();
}

void TileMapView::panBy(const QPointF &delta) {
    m_camera.panBy(delta, size());
    moved(delta);
}

void TileMapView::moved(const QPointF &delta) {
    const QPoint whole = delta.toPoint();
    const bool shortMove = std::abs(whole.x()) < width() / 2 && std::abs(whole.y()) < height() / 2;
    // Pixels can only be shifted by whole steps: a delta of 3.5 rounds to 4, differs from it and
    // gets a full repaint. So does a move of half the view or more, such as a 120 pixel key pan in
    // a view 200 wide. The null rectangle has height 0 and fails the test below.
    const QRect free =
        QPointF(whole) == delta && !whole.isNull() && shortMove && isVisible() ? uncovered() : QRect();
    if (free.height() > std::abs(whole.y()) + 1) {
        // The picture moves as it is and only the strip the move uncovers is drawn, so a
        // drag costs the same with many markers as with none. What stays in place (the
        // rounded corners, the attribution, the band under a search box) is drawn again.
        scroll(whole.x(), whole.y(), free);
        update(fixedParts() + (QRegion(rect()) - free));
    } else {
        update();
    }
    emit cameraChanged();
}

QRect TileMapView::uncovered() const {
    // Widgets stacked over the map (a search box at the top) would make the window system
    // move their pixels too; the band they cover is left out of the move and drawn anew.
    QRect free = rect();
    const QWidget *parent = parentWidget();
    if (!parent)
        return free;
    const QObjectList &siblings = parent->children();
    // Qt keeps child widgets in stacking order, so only those after this one can lie over it.
    // Children that are no widgets, hidden ones and separate windows are passed over.
    for (qsizetype i = siblings.indexOf(const_cast<TileMapView *>(this)) + 1; i < siblings.size(); ++i) {
        const auto *w = qobject_cast<const QWidget *>(siblings.at(i));
        if (!w || !w->isVisible() || w->isWindow())
            continue;
        // Sibling geometry is in the parent's coordinates; taking off pos() brings it into the
        // view's.
        const QRect over = w->geometry().translated(-pos()) & free;
        if (over.isEmpty())
            continue;
        // Only the top or bottom is cut, so the result keeps the full width. In a view 400 high, a
        // box on rows 10 to 49 has its centre in the upper half and moves the top to row 50.
        if (over.center().y() < height() / 2)
            free.setTop(std::max(free.top(), over.bottom() + 1));
        else
            free.setBottom(std::min(free.bottom(), over.top() - 1));
        if (free.isEmpty())
            return {};
    }
    return free;
}

QRegion TileMapView::fixedParts() const {
    QRegion region(attributionRect().adjusted(-1, -1, 1, 1));
    if (m_cornerRadius > 0) {
        // One more than the radius, so the whole arc and its smoothed edge fall inside each
        // square.
        const int r = m_cornerRadius + 1;
        region += QRect(0, 0, r, r);
        region += QRect(width() - r, 0, r, r);
        region += QRect(0, height() - r, r, r);
        region += QRect(width() - r, height() - r, r, r);
    }
    return region;
}

void TileMapView::zoomAround(const QPointF &point, double zoom) {
    m_camera.zoomAround(point, zoom, size());
    changed();
}

void TileMapView::changed() {
    // A new zoom or centre can change every pixel, so nothing of the old picture is reused here.
    update();
    emit cameraChanged();
}

void TileMapView::addLayer(MapLayer *layer) {
    // Only the pointer is kept and the class has no call to take it out again, so a layer must
    // live as long as the view can paint or pass on clicks.
    m_layers.append(layer);
    update();
}

bool TileMapView::offerClick(const QPointF &point) {
    // The topmost layer first: the last drawn is the one on top.
    for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it) {
        if ((*it)->click(point, *this))
            return true;
    }
    return false;
}

void TileMapView::setCornerRadius(int radius) {
    m_cornerRadius = radius;
    update();
}

QList<TileId> TileMapView::visibleTiles() const {
    return m_visible;
}

int TileMapView::tileLevel() const {
    return m_level;
}

int TileMapView::levelFor(double zoom, qreal devicePixelRatio) {
    const double extra = devicePixelRatio > 0 ? std::log2(devicePixelRatio) : 0.0;
    return std::clamp(int(std::lround(zoom + extra)), 0, int(TileMath::kMaxZoom));
}

QRect TileMapView::attributionRect() const {
    const QFontMetrics fm(font());
    const QString text = QStringLiteral("© OpenStreetMap contributors");
    // The text is centred in the box, so this leaves 6 pixels on each side and 2 above and below.
    // The string must match the one in paintAttribution, or the box no longer fits it.
    const int w = fm.horizontalAdvance(text) + 12;
    const int h = fm.height() + 4;
    // Half the radius moves the box in from the rounded corner: 10 pixels for a radius of 20.
    const int inset = m_cornerRadius > 0 ? m_cornerRadius / 2 : 0;
    return QRect(width() - w - inset, height() - h - inset, w, h);
}

void TileMapView::paintEvent(QPaintEvent *event) {
    // Set before any drawing, because paintTiles skips squares by it and layers read it through
    // paintRegion.
    m_paintRegion = event->region();
    QPainter painter(this);
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        // Outside the rounded frame the parent's background shows.
        painter.fillRect(rect(), palette().window());
        painter.setClipPath(clip);
    }
    paintTiles(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is not saved between layers, so a pen, brush or transform that one leaves set is
    // still set for the next.
    for (MapLayer *layer : std::as_const(m_layers))
        layer->paint(painter, *this);
    paintAttribution(painter);
}

void TileMapView::paintTiles(QPainter &painter) {
    for (const QRect &part : m_paintRegion)
        painter.fillRect(part, kLandColour);
    const double zoom = m_camera.zoom();
    // Tiles of the level whose pixels come nearest the device's, so a map at 200 % draws
    // the next level's tiles at half size instead of blowing each pixel up to four.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    m_level = levelFor(zoom, dpr);
    const double scale = std::exp2(zoom - m_level);
    const double tileSize = TileMath::kTileSize * scale;
    // The view's top-left corner in pixels of the tile level.
    const QPointF centre = TileMath::project(m_camera.center(), m_level);
    const QPointF origin = centre - QPointF(width() / 2.0, height() / 2.0) / scale;
    const int x0 = int(std::floor(origin.x() / TileMath::kTileSize));
    const int y0 = int(std::floor(origin.y() / TileMath::kTileSize));
    const int x1 = int(std::floor((origin.x() + width() / scale) / TileMath::kTileSize));
    const int y1 = int(std::floor((origin.y() + height() / scale) / TileMath::kTileSize));

    struct Square {
        TileId id;
        QRectF target;
        double distance;
    };
    QList<Square> squares;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const QPointF topLeft = (QPointF(x, y) * TileMath::kTileSize - origin) * scale;
            const QRectF target(topLeft, QSizeF(tileSize, tileSize));
            const QPointF d = target.center() - QPointF(width() / 2.0, height() / 2.0);
            squares.append({TileId{m_level, TileMath::wrap(x, m_level), TileMath::wrap(y, m_level)}, target,
                            std::hypot(d.x(), d.y())});
        }
    }
    // The centre of the view first: that is where the eye is.
    std::stable_sort(squares.begin(), squares.end(),
                     [](const Square &a, const Square &b) { return a.distance < b.distance; });
    QList<TileId> wanted;
    wanted.reserve(squares.size());
    if (!qFuzzyCompare(scale * dpr, 1.0))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Square &square : std::as_const(squares)) {
        if (!wanted.contains(square.id))
            wanted.append(square.id);
        if (!m_paintRegion.intersects(square.target.toAlignedRect()))
            continue;
        const QImage image = m_loader ? m_loader->cached(square.id) : QImage();
        // A pixel of overlap hides the seams between scaled tiles.
        const QRectF target =
            qFuzzyCompare(scale * dpr, 1.0) ? square.target : square.target.adjusted(0, 0, 0.5, 0.5);
        if (!image.isNull())
            painter.drawImage(target, image);
        else
            paintFallback(painter, square.id, target);
    }
    m_visible = wanted;
    if (m_loader && isVisible())
        m_loader->want(this, wanted);
}

bool TileMapView::paintFallback(QPainter &painter, const TileId &tile, const QRectF &target) {
    if (!m_loader)
        return false;
    // A coarser tile already here, its part for this square scaled up.
    for (int up = 1; up <= kFallbackLevels && tile.z - up >= 0; ++up) {
        // Each shift halves the index. Tile x 5 at level 10 lies in x 2 at level 9; part is 128
        // and the source starts at (5 - 4) * 128, the right half. The nearest level is tried first
        // because it is the sharpest.
        const TileId parent{tile.z - up, tile.x >> up, tile.y >> up};
        const QImage image = m_loader->cached(parent);
        if (image.isNull())
            continue;
        const double part = double(TileMath::kTileSize) / (1 << up);
        const QRectF source((tile.x - (parent.x << up)) * part, (tile.y - (parent.y << up)) * part, part,
                            part);
        painter.drawImage(target, image, source);
        return true;
    }
    // Or the four finer tiles, as after zooming out.
    if (tile.z + 1 > int(TileMath::kMaxZoom))
        return false;
    bool any = false;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            // Each finer tile fills a quarter of the square. Those not in memory leave the land
            // colour painted earlier.
            const QImage image = m_loader->cached(TileId{tile.z + 1, tile.x * 2 + dx, tile.y * 2 + dy});
            if (image.isNull())
                continue;
            const QSizeF half = target.size() / 2;
            painter.drawImage(QRectF(target.topLeft() + QPointF(dx * half.width(), dy * half.height()), half),
                              image);
            any = true;
        }
    }
    return any;
}

void TileMapView::paintAttribution(QPainter &painter) {
    const QRect box = attributionRect();
    painter.save();
    // Lifts the rounded clip so that the corner cannot cut the box; restore() brings it back.
    painter.setClipping(false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("© OpenStreetMap contributors"));
    painter.restore();
}

QList<MapItem> TileMapView::accessibleItems() const {
    QList<MapItem> out;
    for (const MapLayer *layer : m_layers)
        out += layer->accessibleItems(*this);
    return out;
}

void TileMapView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(S::of(this).a11y_map());
    QWidget::changeEvent(event);
}
