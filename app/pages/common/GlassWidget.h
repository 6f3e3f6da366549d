#pragma once
// A translucent panel: what lies behind it blurred, tinted with the theme's
// on-secondary colour at half opacity, 10 of inner spacing around its child and
// four separately rounded corners. The painting helpers serve the tile delegate,
// which paints the same panel without a widget per tile.

#include <QImage>
#include <QWidget>

class QPainter;
class QPainterPath;

struct GlassCorners {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomLeft = 0;
    qreal bottomRight = 0;
};

class GlassWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBlur = 6;
    static constexpr int kPadding = 10;

    explicit GlassWidget(GlassCorners corners, QWidget *child = nullptr, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    GlassCorners corners() const { return m_corners; }

    static QPainterPath shape(const QRectF &rect, const GlassCorners &corners);
    // A blurred copy of image for a blur of `radius` at the scale the image is drawn
    // at (drawScale = drawn size / image size). Small: meant to be drawn scaled up.
    static QImage blurred(const QImage &image, qreal radius, qreal drawScale = 1.0);
    // Paints the panel over rect. backdrop is the blurred picture of what lies behind,
    // placed at backdropRect (same coordinates as rect); a null backdrop paints the tint only.
    static void paintPanel(QPainter &painter, const QRectF &rect, const GlassCorners &corners,
                           const QImage &backdrop = {}, const QRectF &backdropRect = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What lies behind the panel, unblurred, at the screen's pixel ratio.
    QImage backdrop() const;

    GlassCorners m_corners;
    QWidget *m_child = nullptr;
};
