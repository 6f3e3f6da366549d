// The map on two screens of different density: on the 200 % screen it draws tiles of the
// level whose pixels are the device's (one tile pixel to one screen pixel), on the 100 %
// screen beside it the level of the zoom, as before.

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "map/TileLoader.h"
#include "map/TileMapView.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {
namespace LORVANS_UNITY_ID {

// A tile of one-pixel stripes: drawn at its own pixels neighbours differ, blown up they pair.
ScriptedAnswer stripedTile() {
    static const QByteArray bytes = [] {
        QImage image(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }();
    ScriptedAnswer a;
    a.status = 200;
    a.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=600"}};
    a.body = bytes;
    return a;
}

// The share of horizontal neighbours in a row that differ, over the middle of the image.
double stripeShare(const QImage &image) {
    int differ = 0;
    int total = 0;
    const int y = image.height() / 2;
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x, ++total)
        differ += image.pixel(x, y) != image.pixel(x + 1, y);
    return total ? double(differ) / total : 0.0;
}

} // namespace LORVANS_UNITY_ID
} // namespace

class TileRatioTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;

    QScreen *screenOfRatio(qreal ratio) {
        for (QScreen *s : QGuiApplication::screens())
            if (qFuzzyCompare(s->devicePixelRatio(), ratio))
                return s;
        return nullptr;
    }

public:
    static void initMain() { TestSupport::useOffscreenScreens({1.0, 2.0}); }

private slots:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setFallback(LORVANS_UNITY_ID::stripedTile());
        QVERIFY(screenOfRatio(1.0) && screenOfRatio(2.0));
    }

    void levelForTheRatio_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("level");
        QTest::newRow("100 %") << 14.0 << 1.0 << 14;
        QTest::newRow("125 %: 14.32") << 14.0 << 1.25 << 14;
        QTest::newRow("150 %: 14.58") << 14.0 << 1.5 << 15;
        QTest::newRow("200 %") << 14.0 << 2.0 << 15;
        QTest::newRow("200 % at a fractional zoom") << 13.6 << 2.0 << 15;
        QTest::newRow("200 % at the deepest level")
            << double(TileMath::kMaxZoom) << 2.0 << int(TileMath::kMaxZoom);
        QTest::newRow("the whole world") << 0.2 << 1.0 << 0;
        QTest::newRow("no ratio known") << 7.0 << 0.0 << 7;
    }
    void levelForTheRatio() {
        QFETCH(double, zoom);
        QFETCH(double, ratio);
        QFETCH(int, level);
        QCOMPARE(TileMapView::levelFor(zoom, ratio), level);
    }

    void tilesAtTheScreensPixels_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("level");
        QTest::newRow("100 % beside a 200 % screen") << 1.0 << 14;
        QTest::newRow("200 %") << 2.0 << 15;
    }
    void tilesAtTheScreensPixels() {
        QFETCH(qreal, ratio);
        QFETCH(int, level);
        QNetworkAccessManager client;
        TileLoader loader(m_server.origin(), 16 << 20, &client);
        TileMapView view(&loader);
        view.setCenter(LatLng(55.75, 37.61));
        view.setZoom(14);
        view.resize(400, 300);
        view.setScreen(screenOfRatio(ratio));
        view.move(view.screen()->geometry().topLeft() + QPoint(20, 20));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitUntil([&] { return !view.visibleTiles().isEmpty(); }));
        QCOMPARE(view.tileLevel(), level);
        for (const TileId &tile : view.visibleTiles())
            QCOMPARE(tile.z, level);
        const QList<TileId> shown = view.visibleTiles();
        QVERIFY(waitUntil([&] {
            return std::all_of(shown.begin(), shown.end(),
                               [&](const TileId &t) { return !loader.cached(t).isNull(); });
        }));
        // Every tile pixel stands on one screen pixel: the stripes alternate pixel by pixel.
        QImage grabbed;
        QVERIFY(waitUntil([&] {
            grabbed = view.grab().toImage();
            return LORVANS_UNITY_ID::stripeShare(grabbed) > 0.95;
        }));
        QCOMPARE(grabbed.size(), QSize(400, 300) * ratio);
    }
};

LORVANS_TEST_MAIN(TileRatioTest)
#include "tst_tile_ratio.moc"
