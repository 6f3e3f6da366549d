/*
 * Paints a frosted panel in three steps: backdrop() renders what lies behind the widget into an
 * image, blurred() shrinks and blurs it, and paintPanel() draws it clipped to the rounded shape
 * with a tint on top. The last two and shape() are static and keep no state, so other painters can
 * use them without a GlassWidget. The picture is taken anew at each paint event.
 */
#include "GlassWidget.h"

#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One pass of a box blur along rows (horizontal) or columns, in place.
void boxBlur(QImage &image, int radius, bool horizontal) {
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        // Maps position i on line l to a pixel: along a row i is the x, along a column i is the y.
        // The cast needs a 32-bit image format.
        auto pixel = [&](int i) -> QRgb & {
            return reinterpret_cast<QRgb *>(image.scanLine(horizontal ? l : i))[horizontal ? i : l];
        };
        // The originals are copied first because the averages overwrite the image while later
        // positions still need the old values.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = pixel(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](QRgb c, int sign) {
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        // Edges repeat the border pixel, so the blur does not darken the rim.
        auto at = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        // Fills the window for position 0; after that each step adds one pixel and drops one, so
        // the cost does not grow with the radius.
        for (int i = -radius; i <= radius; ++i)
            add(at(i), 1);
        for (int i = 0; i < length; ++i) {
            // With radius 1 and values 10, 40, 70 the sums are 60, 120 and 180, giving 20, 40 and
            // 60. The pixel is written before the window slides on.
            pixel(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(at(i + radius + 1), 1);
            add(at(i - radius), -1);
        }
    }
}

} // namespace

GlassWidget::GlassWidget(GlassCorners corners, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_corners(corners)
    , m_child(child) {
    setObjectName(QStringLiteral("glass"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    if (child)
        layout->addWidget(child);
}

QPainterPath GlassWidget::shape(const QRectF &r, const GlassCorners &c) {
    QPainterPath path;
    // Runs clockwise from the end of the top left arc; each arc sits in a square of twice its
    // radius and sweeps -90 degrees. A radius of 0 leaves a square corner. Radii are not limited
    // here, so two on the same side must fit within its length.
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    path.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight,
                      2 * c.bottomRight),
               0, -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

QImage GlassWidget::blurred(const QImage &image, qreal radius, qreal drawScale) {
    if (image.isNull())
        return {};
    // Blur at a quarter of the drawn size: four times less work per pixel side, and
    // the smooth scaling up when drawn blurs further.
    constexpr qreal reduce = 4;
    // At drawScale 1 an 800 by 400 image shrinks to 200 by 100. The cap at 1 keeps a strongly
    // magnified image from being enlarged first, and the sizes below stay at least 1 pixel.
    const qreal scale = std::min<qreal>(1.0, drawScale / reduce);
    QImage small = image
                       .scaled(std::max(1, int(std::lround(image.width() * scale))),
                               std::max(1, int(std::lround(image.height() * scale))), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The radius shrinks with the picture: 6 / 4 = 1.5 rounds to 2, and 12 at a pixel ratio of 2
    // becomes 3. The minimum of 1 keeps boxBlur() from returning without any effect.
    const int r = std::max(1, int(std::lround(radius / reduce)));
    // Three box passes come close to a gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(small, r, true);
        boxBlur(small, r, false);
    }
    return small;
}

void GlassWidget::paintPanel(QPainter &p, const QRectF &rect, const GlassCorners &corners,
                             const QImage &backdrop, const QRectF &backdropRect) {
    const QPainterPath path = shape(rect, corners);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has already set, and restore() below brings back its
    // painter state.
    p.setClipPath(path, Qt::IntersectClip);
    if (!backdrop.isNull())
        p.drawImage(backdropRect, backdrop);
    QColor tint = Theme::darkThemeData().onSecondary;
    tint.setAlphaF(0.5);
    p.fillPath(path, tint);
    p.restore();
}

QImage GlassWidget::backdrop() const {
    QWidget *parent = parentWidget();
    if (!parent)
        return {};
    const qreal dpr = devicePixelRatioF();
    QImage behind(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    // The image holds device pixels, but with the ratio set, the rendering below can use the
    // widgets' logical coordinates.
    behind.setDevicePixelRatio(dpr);
    behind.fill(Qt::transparent);
    // The parent's own painting, then every sibling below this panel. Rendering the
    // parent with its children would paint this panel inside its own paint event.
    parent->render(&behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    // For sibling widgets, the order of children() is the stacking order, lowest first.
    for (QObject *object : parent->children()) {
        if (object == this)
            break; // later siblings lie above the panel
        auto *sibling = qobject_cast<QWidget *>(object);
        // Dialogs can be children too, but they are windows of their own and not part of this
        // surface.
        if (!sibling || !sibling->isVisible() || sibling->isWindow())
            continue;
        const QRect overlap = sibling->geometry() & geometry();
        if (overlap.isEmpty())
            continue;
        // The offset is in panel coordinates, the region in the sibling's. With the panel at (100,
        // 50) and a 50 by 50 sibling at (80, 60), the overlap starts at (100, 60): it is drawn at
        // (0, 10) from the sibling's (20, 0).
        sibling->render(&behind, overlap.topLeft() - pos(), QRegion(overlap.translated(-sibling->pos())),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return behind;
}

void GlassWidget::paintEvent(QPaintEvent *) {
    const QImage behind = backdrop();
    QPainter p(this);
    paintPanel(p, rect(), m_corners,
               behind.isNull() ? QImage() : blurred(behind, kBlur * behind.devicePixelRatio()), rect());
}
