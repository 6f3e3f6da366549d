#pragma once
// The ways over the map: each a 48-pixel circle of its small poster in a blue ring with a
// soft shadow, drawn in list order. A marker is drawn from a prepared picture, so a map
// with hundreds of them pans as smoothly as an empty one. Clicking one reports its way.

#include "map/TileMapView.h"
#include "records/MarkerModel.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class MarkerLayer : public QObject, public MapLayer {
    Q_OBJECT
public:
    static constexpr int kDiameter = 48;
    static constexpr int kRing = 3;
    static constexpr int kShadowBlur = 10;

    explicit MarkerLayer(TileMapView *map);

    void setMarkers(const QList<MarkerModel> &markers);
    // With their screen positions of the last paint.
    const QList<MarkerModel> &markers() const { return m_markers; }

    void paint(QPainter &painter, const TileMapView &map) override;
    bool click(const QPointF &point, const TileMapView &map) override;
    // The markers in the view, named by where they stand (a marker knows no title).
    QList<MapItem> accessibleItems(const TileMapView &map) const override;

signals:
    void markerClicked(const QString &uuid);

private:
    QPixmap picture(const QString &img, qreal dpr);
    void drawQueued();

    QPointer<TileMapView> m_map;
    QList<MarkerModel> m_markers;
    QCache<QString, QPixmap> m_pictures;
    // The device pixel ratios pictures were made for (keys end in "@ratio").
    QSet<QString> m_ratios;
    // Pictures being drawn on the thread pool: their keys and the ticket of the drawing.
    QHash<QString, quint64> m_drawing;
    quint64 m_tickets = 0;
    // Met by the paint since the last batch went to the pool.
    struct Queued {
        QString key;
        QImage poster;
        qreal scale;
    };
    QList<Queued> m_toDraw;
};
