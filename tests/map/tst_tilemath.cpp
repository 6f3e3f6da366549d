// The tile map's arithmetic as tables: points and zooms to world pixels and tiles, the
// wrap of tile numbers, and the camera's pan and zoom keeping what they promise.

#include "TestMain.h"
#include "map/TileMath.h"

#include <QTest>
#include <cmath>

// Checks the map's pure functions and its camera against fixed numbers. Each slot ending in _data
// fills the table that the slot of the same name reads through QFETCH, once per row, so column
// names and types must match on both sides. The camera tests share one pattern: fromScreen gives
// the place under a pixel, the camera moves, and toScreen tells where that place is drawn now. No
// state is kept between slots, so each builds its own camera. Distances are compared to within
// 1e-6 pixels and coordinates to within 1e-9 degrees.
class TileMathTest : public QObject {
    Q_OBJECT

private slots:
    void projectKnownPoints_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tileX");
        QTest::addColumn<int>("tileY");
        QTest::addColumn<QPointF>("pixel");
        // Tile numbers as the tile servers count them.
        QTest::newRow("null island z0") << 0.0 << 0.0 << 0.0 << 0 << 0 << QPointF(128, 128);
        QTest::newRow("north-west corner z0")
            << TileMath::kMaxLatitude << -180.0 << 0.0 << 0 << 0 << QPointF(0, 0);
        // At zoom 1 the world is 512 pixels wide, so its middle, 256, is the first pixel of tile 1
        // and no longer in tile 0.
        QTest::newRow("null island z1") << 0.0 << 0.0 << 1.0 << 1 << 1 << QPointF(256, 256);
        // Close to a tile's edge on purpose or not, this row is sensitive: (37.6173 + 180) / 360 *
        // 16384 is about 9904.005, so a small error to the west gives 9903.
        QTest::newRow("moscow z14") << 55.7558 << 37.6173 << 14.0 << 9904 << 5121 << QPointF();
        QTest::newRow("saint petersburg z10") << 59.9386 << 30.3141 << 10.0 << 598 << 297 << QPointF();
        // South and west of the origin: at zoom 12 the equator is at row 2048, so Sydney's 2457
        // lies below it; at zoom 15 Greenwich is at column 16384, so New York's 9647 lies left of
        // it.
        QTest::newRow("sydney z12") << -33.8688 << 151.2093 << 12.0 << 3768 << 2457 << QPointF();
        QTest::newRow("new york z15") << 40.7128 << -74.0060 << 15.0 << 9647 << 12320 << QPointF();
    }
    void projectKnownPoints() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        QFETCH(int, tileX);
        QFETCH(int, tileY);
        QFETCH(QPointF, pixel);
        const QPointF p = TileMath::project(LatLng(lat, lng), zoom);
        // A bare int cast rounds towards zero and would count a slightly negative coordinate as
        // tile 0; floor gives -1 and the row fails.
        QCOMPARE(int(std::floor(p.x() / TileMath::kTileSize)), tileX);
        QCOMPARE(int(std::floor(p.y() / TileMath::kTileSize)), tileY);
        // A point with both coordinates zero is null, and such rows rest on the tile numbers and
        // the way back alone.
        if (!pixel.isNull()) {
            QVERIFY(std::abs(p.x() - pixel.x()) < 1e-6);
            QVERIFY(std::abs(p.y() - pixel.y()) < 1e-6);
        }
        // And back.
        const LatLng back = TileMath::unproject(p, zoom);
        QVERIFY2(std::abs(back.latitude() - lat) < 1e-9,
                 qPrintable(QString::number(back.latitude(), 'g', 17)));
        // Compared as plain numbers: for the corner row an answer of 180 would be the same
        // meridian as -180 and still fail.
        QVERIFY(std::abs(back.longitude() - lng) < 1e-9);
    }

    void wrap_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("wrapped");
        QTest::newRow("inside") << 2 << 2 << 2;
        QTest::newRow("one past the end") << 4 << 2 << 0;
        QTest::newRow("far past the end") << 9 << 2 << 1;
        QTest::newRow("minus one") << -1 << 2 << 3;
        // The % of C++ keeps the sign: -9 % 4 is -1, and only adding the 4 tiles of level 2 gives
        // 3.
        QTest::newRow("minus several worlds") << -9 << 2 << 3;
        QTest::newRow("level zero") << -3 << 0 << 0;
        QTest::newRow("level 14") << 16384 + 5 << 14 << 5;
    }
    void wrap() {
        QFETCH(int, index);
        QFETCH(int, z);
        QFETCH(int, wrapped);
        QCOMPARE(TileMath::wrap(index, z), wrapped);
    }

    void normalizedLongitudeAndLatitude_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("wantLat");
        QTest::addColumn<double>("wantLng");
        QTest::newRow("plain") << 10.0 << 20.0 << 10.0 << 20.0;
        QTest::newRow("east of the date line") << 10.0 << 190.0 << 10.0 << -170.0;
        QTest::newRow("west of the date line") << 10.0 << -190.0 << 10.0 << 170.0;
        // 740 less two turns of 360 is 20, so taking off a single turn is not enough.
        QTest::newRow("two turns") << 0.0 << 740.0 << 0.0 << 20.0;
        // Latitude is cut at the limit, not folded over the pole or wrapped as longitude is.
        QTest::newRow("beyond the pole") << 89.0 << 0.0 << TileMath::kMaxLatitude << 0.0;
        QTest::newRow("beyond the south pole") << -95.0 << 0.0 << -TileMath::kMaxLatitude << 0.0;
    }
    void normalizedLongitudeAndLatitude() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, wantLat);
        QFETCH(double, wantLng);
        const LatLng n = TileMath::normalized(LatLng(lat, lng));
        QVERIFY(std::abs(n.latitude() - wantLat) < 1e-9);
        QVERIFY(std::abs(n.longitude() - wantLng) < 1e-9);
    }

    void zoomAroundKeepsThePointFixed_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("middle, in") << QPointF(400, 300) << 10.0 << 12.5;
        QTest::newRow("corner, in") << QPointF(3, 5) << 14.0 << 14.3;
        QTest::newRow("edge, out") << QPointF(799, 300) << 14.0 << 9.0;
        QTest::newRow("fraction to fraction") << QPointF(120.5, 480.25) << 4.37 << 17.91;
    }
    void zoomAroundKeepsThePointFixed() {
        QFETCH(QPointF, point);
        QFETCH(double, from);
        QFETCH(double, to);
        const QSizeF size(800, 600);
        MapCamera camera(LatLng(55.75, 37.62), from);
        // Taken before the zoom; asked afterwards, it would answer for the new camera and the
        // comparison would prove nothing.
        const LatLng under = camera.fromScreen(point, size);
        camera.zoomAround(point, to, size);
        QCOMPARE(camera.zoom(), to);
        const QPointF after = camera.toScreen(under, size);
        QVERIFY2(std::abs(after.x() - point.x()) < 1e-6 && std::abs(after.y() - point.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    }

    void panMovesWhatIsUnderThePointer() {
        const QSizeF size(1000, 700);
        MapCamera camera(LatLng(59.93, 30.31), 14);
        const QPointF grab(250, 600);
        const LatLng under = camera.fromScreen(grab, size);
        const QPointF delta(173.5, -88.25);
        camera.panBy(delta, size);
        const QPointF now = camera.toScreen(under, size);
        // The place must follow the drag exactly: from (250, 600) to (423.5, 511.75).
        QVERIFY(std::abs(now.x() - (grab.x() + delta.x())) < 1e-6);
        QVERIFY(std::abs(now.y() - (grab.y() + delta.y())) < 1e-6);
    }

    void panAcrossTheDateLineWraps() {
        const QSizeF size(800, 600);
        MapCamera camera(LatLng(0, 179.9), 6);
        // A drag to the left shows what lies east: past 180 comes -180.
        camera.panBy(QPointF(-300, 0), size);
        // At zoom 6 the world is 16384 pixels wide, so 300 pixels are about 6.6 degrees: 179.9
        // becomes 186.5, which is -173.5.
        QVERIFY(camera.center().longitude() < -170);
        // A marker just west of the line is still drawn near the centre, not a world away.
        const QPointF marker = camera.toScreen(LatLng(0, 179.95), size);
        // The marker belongs near x = 102; without choosing the nearer copy of the world it would
        // land some 16384 pixels further right.
        QVERIFY2(marker.x() > 0 && marker.x() < size.width(), qPrintable(QString::number(marker.x())));
    }

    void zoomIsKeptWithinTheTileLevels() {
        MapCamera camera(LatLng(0, 0), 3);
        camera.setZoom(25);
        QCOMPARE(camera.zoom(), TileMath::kMaxZoom);
        camera.setZoom(-4);
        QCOMPARE(camera.zoom(), TileMath::kMinZoom);
    }
};

LORVANS_TEST_GUILESS_MAIN(TileMathTest)
#include "tst_tilemath.moc"
