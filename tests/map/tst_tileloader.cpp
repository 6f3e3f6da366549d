// The shared tile loader against a scripted tile server: only wanted tiles are asked,
// a few at a time, each once; tiles that leave the view are cancelled; a tile that fails
// or is no image is asked again later, never in a loop; the memory bound holds; files
// come from the disk cache while the server says they are fresh.

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "map/TileLoader.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

QByteArray png(QColor colour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedAnswer tileAnswer(QColor colour = Qt::green, int delayMs = 0) {
    ScriptedAnswer a;
    a.status = 200;
    a.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "public, max-age=604800"}};
    a.body = png(colour);
    a.delayMs = delayMs;
    return a;
}

QList<TileId> row(int z, int y, int from, int count) {
    QList<TileId> out;
    for (int x = from; x < from + count; ++x)
        out.append(TileId{z, x, y});
    return out;
}

} // namespace

class TileLoaderTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_cacheDir;
    int m_maxConcurrent = 0;

    // A client with a disk cache of its own, as the application's caching client.
    QNetworkAccessManager *client(QObject *parent, const QString &dir) {
        auto *nam = new QNetworkAccessManager(parent);
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(dir);
        nam->setCache(cache);
        return nam;
    }

private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init() {
        m_server.clear();
        m_server.setFallback(tileAnswer(Qt::green, 30));
    }

    void urlWrapsTheTileNumbers() {
        TileLoader loader(u"http://tiles.example/"_s, 1 << 20);
        QCOMPARE(loader.url(TileId{2, -1, 5}).toString(), u"http://tiles.example/2/3/1.png"_s);
        QCOMPARE(loader.url(TileId{14, 9903, 5121}).toString(), u"http://tiles.example/14/9903/5121.png"_s);
    }

    void onlyWantedTilesAreFetchedOnceAFewAtATime() {
        QTemporaryDir dir;
        QObject owner;
        TileLoader loader(m_server.origin(), 64 << 20, client(&owner, dir.path()));
        int maxInFlight = 0;
        connect(&m_server, &ScriptedServer::requestReceived, &loader,
                [&] { maxInFlight = std::max(maxInFlight, loader.inFlight()); });
        const int map = 0;
        const QList<TileId> tiles = row(14, 5121, 9900, 12);
        loader.want(&map, tiles);
        QVERIFY(loader.inFlight() <= TileLoader::kMaxInFlight);
        QVERIFY(waitUntil([&] {
            return std::all_of(tiles.begin(), tiles.end(),
                               [&](const TileId &t) { return !loader.cached(t).isNull(); });
        }));
        QCOMPARE(loader.requestCount(), 12);
        QVERIFY(maxInFlight <= TileLoader::kMaxInFlight);
        // Wanting them again, also from a second map, asks nothing.
        const int other = 0;
        loader.want(&map, tiles);
        loader.want(&other, tiles.mid(3, 4));
        TestSupport::expectQuiet(50);
        QCOMPARE(loader.requestCount(), 12);
        QCOMPARE(m_server.requests().size(), 12);
        // Each tile once, with the application's User-Agent.
        QSet<QString> paths;
        for (const auto &r : m_server.requests()) {
            paths.insert(r.path);
            QVERIFY(r.header("User-Agent").contains('/'));
        }
        QCOMPARE(paths.size(), 12);
        QCOMPARE(loader.cached(TileId{14, 9900, 5121}).pixelColor(10, 10), QColor(Qt::green));
    }

    void tilesThatLeftTheViewAreCancelled() {
        QTemporaryDir dir;
        QObject owner;
        m_server.setFallback(tileAnswer(Qt::green, 400));
        TileLoader loader(m_server.origin(), 64 << 20, client(&owner, dir.path()));
        const int map = 0;
        loader.want(&map, row(12, 100, 0, 8));
        QCOMPARE(loader.inFlight(), TileLoader::kMaxInFlight);
        // The map moved on: the old requests end, the new view's tiles go out.
        m_server.setFallback(tileAnswer(Qt::blue));
        const QList<TileId> now = row(12, 300, 0, 3);
        loader.want(&map, now);
        QCOMPARE(loader.cancelledCount(), TileLoader::kMaxInFlight);
        QVERIFY(waitUntil([&] { return !loader.cached(now.last()).isNull(); }));
        TestSupport::expectQuiet(500);
        QVERIFY(loader.cached(TileId{12, 0, 100}).isNull());
        // A released map wants nothing any more.
        loader.want(&map, row(12, 400, 0, 4));
        loader.release(&map);
        QCOMPARE(loader.inFlight(), 0);
    }

    void failedTilesAreRetriedLaterNotInALoop_data() {
        QTest::addColumn<ScriptedAnswer>("bad");
        QTest::newRow("404") << ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no"_s}});
        QTest::newRow("500") << ScriptedAnswer::text(500, "oops");
        QTest::newRow("not an image") << ScriptedAnswer::text(200, "<html>rate limited</html>");
        QTest::newRow("truncated png") << ScriptedAnswer::text(200, png(Qt::red).left(100));
        // A good tile followed by megabytes: no tile server sends that, it is not read on.
        ScriptedAnswer flood = tileAnswer(Qt::red);
        flood.body += QByteArray(2 * TileLoader::kMaxTileBytes, '\0');
        QTest::newRow("past the tile limit") << flood;
    }
    void failedTilesAreRetriedLaterNotInALoop() {
        QFETCH(ScriptedAnswer, bad);
        QTemporaryDir dir;
        QObject owner;
        const TileId tile{10, 5, 7};
        const QString path = u"/10/5/7.png"_s;
        m_server.enqueue(path, bad);
        m_server.enqueue(path, bad);
        TileLoader loader(m_server.origin(), 64 << 20, client(&owner, dir.path()));
        loader.setRetryDelays(150, 300);
        QSignalSpy failed(&loader, &TileLoader::tileFailed);
        const int map = 0;
        loader.want(&map, {tile});
        QVERIFY(failed.wait());
        // Painting again at once asks nothing: the pause is not over.
        loader.want(&map, {tile});
        loader.want(&map, {tile});
        TestSupport::expectQuiet(60);
        QCOMPARE(m_server.requests(path).size(), 1);
        // After the pause it is asked again on its own (fails again), then after a longer one it comes.
        QVERIFY(failed.wait());
        QCOMPARE(m_server.requests(path).size(), 2);
        QVERIFY(waitUntil([&] { return !loader.cached(tile).isNull(); }));
        QCOMPARE(m_server.requests(path).size(), 3);
    }

    void memoryStaysWithinItsBound() {
        QTemporaryDir dir;
        QObject owner;
        m_server.setFallback(tileAnswer(Qt::green));
        const qint64 bound = 10 * 256 * 256 * 4; // ten tiles
        TileLoader loader(m_server.origin(), bound, client(&owner, dir.path()));
        const int map = 0;
        for (int y = 0; y < 4; ++y) {
            const QList<TileId> tiles = row(13, y, 0, 8);
            loader.want(&map, tiles);
            QVERIFY(
                waitUntil([&] { return !loader.cached(tiles.last()).isNull() && loader.inFlight() == 0; }));
            QVERIFY(loader.memoryUsage() <= bound);
        }
        QCOMPARE(loader.requestCount(), 32);
    }

    void freshTilesComeFromTheDiskCache() {
        QTemporaryDir dir;
        m_server.setFallback(tileAnswer(Qt::green));
        const QList<TileId> tiles = row(15, 42, 10, 6);
        {
            QObject owner;
            TileLoader first(m_server.origin(), 64 << 20, client(&owner, dir.path()));
            const int map = 0;
            first.want(&map, tiles);
            QVERIFY(waitUntil([&] { return !first.cached(tiles.last()).isNull() && first.inFlight() == 0; }));
            QCOMPARE(first.networkCount(), 6);
        }
        // A later run: the same tiles, read from disk without asking the server.
        QObject owner;
        TileLoader second(m_server.origin(), 64 << 20, client(&owner, dir.path()));
        const int map = 0;
        second.want(&map, tiles);
        QVERIFY(waitUntil([&] {
            return std::all_of(tiles.begin(), tiles.end(),
                               [&](const TileId &t) { return !second.cached(t).isNull(); });
        }));
        QCOMPARE(second.networkCount(), 0);
        QCOMPARE(m_server.requests().size(), 6);
    }

    void aStalledServerHoldsOnlyItsFewSlots() {
        ScriptedServer silent;
        silent.setSilent(true);
        QVERIFY(silent.listen());
        QTemporaryDir dir;
        QObject owner;
        TileLoader loader(silent.origin(), 64 << 20, client(&owner, dir.path()));
        const int map = 0;
        loader.want(&map, row(9, 1, 0, 20));
        TestSupport::expectQuiet(100);
        QCOMPARE(loader.inFlight(), TileLoader::kMaxInFlight);
        QCOMPARE(loader.requestCount(), TileLoader::kMaxInFlight);
    }
};

LORVANS_TEST_MAIN(TileLoaderTest)
#include "tst_tileloader.moc"
