// The markers' pictures: a marker shows its ring until its poster is in and its picture is
// drawn (on the thread pool, never inside the paint that first meets the poster), then the
// poster; many posters arriving at once leave that paint to rings and all show soon after.

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "classes/ImageCache.h"
#include "generated/S.h"
#include "map/TileLoader.h"
#include "map/TileMapView.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "theme/Theme.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {
namespace LORVANS_UNITY_ID {

constexpr int kMarkerViewSide = 720;
constexpr int kMarkerSpacing = 70; // pictures apart, shadows included

// A poster of one colour, as the server sends it.
ScriptedAnswer posterOf(const QColor &colour) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    ScriptedAnswer a;
    a.headers = {{"Content-Type", "image/png"}};
    QBuffer buffer(&a.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return a;
}

bool close(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 16 && std::abs(qGreen(a) - b.green()) < 16 &&
           std::abs(qBlue(a) - b.blue()) < 16;
}

QColor colourFor(int i) {
    return QColor::fromHsv((i * 37) % 360, 255, 230);
}

} // namespace LORVANS_UNITY_ID
} // namespace

using namespace LORVANS_UNITY_ID;

class MarkerLayerTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    QNetworkAccessManager m_tiles;

    // The view's picture where a marker stands.
    static QRgb centreOf(TileMapView &view, const QPointF &at) {
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::black);
        view.render(&frame);
        return frame.pixel(at.toPoint());
    }

    QString posterUrl(int i) const { return m_server.origin() + u"/poster/%1.png"_s.arg(i); }

    // Markers on a grid over the view, each with a poster of its own colour, every poster
    // already in the cache's memory.
    QList<MarkerModel> markersWithPosters(TileMapView &view, int count) {
        QList<MarkerModel> list;
        for (int i = 0; i < count; ++i) {
            m_server.always(u"/poster/%1.png"_s.arg(i), posterOf(colourFor(i)));
            MarkerModel m;
            m.uuid = QString::number(i);
            m.geo = view.fromScreen(QPointF(40 + (i % 10) * kMarkerSpacing, 40 + (i / 10) * kMarkerSpacing));
            m.img = posterUrl(i);
            list.append(m);
            ImageCache::shared().request(QUrl(m.img), QSize(48, 48));
        }
        waitUntil(
            [&] {
                return std::all_of(list.begin(), list.end(), [](const MarkerModel &m) {
                    return !ImageCache::shared().cached(QUrl(m.img)).isNull();
                });
            },
            20000);
        return list;
    }

private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }

    // The first paint shows the ring's fill, a later one the poster.
    void markerShowsItsPosterOnceDrawn() {
        TileLoader loader(m_server.origin(), TileLoader::kSharedMemoryBytes, &m_tiles);
        TileMapView view(&loader);
        view.resize(kMarkerViewSide, kMarkerViewSide);
        MarkerLayer layer(&view);
        QList<MarkerModel> list = markersWithPosters(view, 1);
        const QPointF at = view.toScreen(list.first().geo);
        layer.setMarkers(list);
        const QColor fill = Theme::darkThemeData().markerFill;
        QVERIFY(close(centreOf(view, at), fill));
        QVERIFY(waitUntil([&] { return close(centreOf(view, at), colourFor(0)); }));
    }

    // A hundred posters in memory before their markers' first paint: that paint draws rings
    // only, and every marker shows its own poster soon after.
    void manyPostersAtOnceLeaveThePaintToRings() {
        TileLoader loader(m_server.origin(), TileLoader::kSharedMemoryBytes, &m_tiles);
        TileMapView view(&loader);
        view.resize(kMarkerViewSide, kMarkerViewSide);
        MarkerLayer layer(&view);
        const QList<MarkerModel> list = markersWithPosters(view, 100);
        layer.setMarkers(list);
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&frame);
        const QColor fill = Theme::darkThemeData().markerFill;
        const QPointF last = view.toScreen(list.last().geo);
        QVERIFY(close(frame.pixel(last.toPoint()), fill));
        QVERIFY(waitUntil(
            [&] {
                frame.fill(Qt::black);
                view.render(&frame);
                for (int i = 0; i < list.size(); i += 9) {
                    if (!close(frame.pixel(view.toScreen(list.at(i).geo).toPoint()), colourFor(i)))
                        return false;
                }
                return close(frame.pixel(last.toPoint()), colourFor(int(list.size()) - 1));
            },
            10000));
    }
};

LORVANS_TEST_MAIN(MarkerLayerTest)

#include "tst_markerlayer.moc"
