// The tile map against the emulator's tiles.
//
// Pan: the map screen (1280x720, its map at zoom 14) is dragged step by step until 200 different tiles have
// been shown, each step drawn once its tiles are in. Counts the tile requests the
// emulator saw (each tile at most once) and checks the memory of decoded tiles against
// its bound. Then the time to draw one pan step with 300 markers in view, as a ratio to
// the same step with none (the yardstick, measured in the same run).
//
// Zoom: in and out 20 times around one point, each level drawn once its tiles are in;
// no tile may be fetched twice.

#include "Emulator.h"
#include "TestSupport.h"

#include "classes/ImageCache.h"
#include "map/TileLoader.h"
#include "map/TileMapView.h"
#include "pages/map/MapModule.h"
#include "pages/map/widgets/MarkerLayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool tilesIn(const TileMapView &view, const TileLoader &loader) {
    const QList<TileId> tiles = view.visibleTiles();
    return std::all_of(tiles.begin(), tiles.end(),
                       [&](const TileId &t) { return !loader.cached(t).isNull(); });
}

// Draws the view as a frame would and waits until its tiles have come.
void settle(TileMapView &view, const TileLoader &loader, QImage &frame) {
    for (int round = 0; round < 400; ++round) {
        frame.fill(Qt::black);
        view.render(&frame);
        if (tilesIn(view, loader) && loader.inFlight() == 0)
            return;
        TestSupport::waitUntil([] { return false; }, 10);
    }
    std::fprintf(stderr, "tiles did not all arrive\n");
}

// Counts the paints of a widget, to be sure each timed step drew a frame.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One drag step as a user makes it (the mouse moved 12 pixels), through the window's
// backing store: the move and the frame it causes.
double medianFrameUs(TileMapView &view, int steps) {
    PaintCounter counter;
    view.installEventFilter(&counter);
    QList<qint64> times;
    for (int i = 0; i < steps; ++i) {
        QCoreApplication::processEvents();
        const int before = counter.paints;
        QElapsedTimer t;
        t.start();
        // Back and forth: the same tiles, the markers move.
        view.panBy(QPointF(i % 2 ? 12 : -12, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        times.append(t.nsecsElapsed() / 1000);
        if (counter.paints == before)
            std::fprintf(stderr, "a step drew no frame\n");
    }
    view.removeEventFilter(&counter);
    std::sort(times.begin(), times.end());
    return double(times.at(times.size() / 2));
}

QHash<QString, int> tileRequests(const TestSupport::Emulator &emulator) {
    QHash<QString, int> counts;
    for (const auto &r : emulator.requests(u"/"_s))
        if (r.path.endsWith(u".png"_s) && !r.path.startsWith(u"/api"_s))
            ++counts[r.path];
    return counts;
}

int worst(const QHash<QString, int> &counts) {
    int most = 0;
    for (int n : counts)
        most = std::max(most, n);
    return most;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSupport::Emulator emulator;
    QString error;
    if (!emulator.start(&error)) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir disk;
    QNetworkAccessManager nam;
    auto *cache = new QNetworkDiskCache(&nam);
    cache->setCacheDirectory(disk.path());
    nam.setCache(cache);
    TileLoader loader(emulator.origin(), TileLoader::kSharedMemoryBytes, &nam);

    // The real map screen, with its search box and filter button over the map.
    TestSupport::installRecordingStore({});
    MapModule module(std::nullopt, std::nullopt, &loader);
    module.resize(1280, 720);
    module.show();
    TileMapView &view = *module.map();
    TestSupport::waitUntil([&] { return !module.markerLayer()->markers().isEmpty(); }, 10000);
    module.markerLayer()->setMarkers({});
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);

    // Pan until 200 different tiles were on screen.
    emulator.clearRequests();
    QSet<TileId> seen;
    qint64 peakMemory = 0;
    int steps = 0;
    while (seen.size() < 200 && steps < 1000) {
        settle(view, loader, frame);
        for (const TileId &t : view.visibleTiles())
            seen.insert(t);
        peakMemory = std::max(peakMemory, loader.memoryUsage());
        // Right, and down every tenth step, so the path sweeps new rows too.
        view.panBy(steps % 10 == 9 ? QPointF(0, -256) : QPointF(-128, 0));
        ++steps;
    }
    const QHash<QString, int> panCounts = tileRequests(emulator);
    std::printf("pan: %lld tiles shown in %d steps; %lld tiles requested, at most %d time(s) each\n",
                qlonglong(seen.size()), steps, qlonglong(panCounts.size()), worst(panCounts));
    std::printf("pan: decoded tiles in memory at most %.1f MB, bound %.1f MB: %s\n", peakMemory / 1048576.0,
                loader.memoryLimit() / 1048576.0, peakMemory <= loader.memoryLimit() ? "within" : "OVER");

    // Frame time of a pan step: none against 300 markers in view.
    settle(view, loader, frame);
    const double bare = medianFrameUs(view, 201);
    MarkerLayer &markers = *module.markerLayer();
    QList<MarkerModel> list;
    auto *random = QRandomGenerator::global();
    const QList<QString> posters = [&] {
        QList<QString> out;
        const auto reply = emulator.call("POST", u"/api/way/map/"_s,
                                         QJsonObject{{u"lat"_s, 55.75},
                                                     {u"lng"_s, 37.62},
                                                     {u"zoom"_s, 2.0},
                                                     {u"user"_s, QJsonValue()},
                                                     {u"type"_s, -1}});
        for (const QJsonValue &f : reply.body[u"data"_s][u"features"_s].toArray())
            out.append(f[u"properties"_s][u"poster"_s][u"poster_32"_s].toString());
        return out;
    }();
    for (int i = 0; i < 300; ++i) {
        MarkerModel m;
        m.uuid = QString::number(i);
        m.geo = view.fromScreen(QPointF(random->bounded(1280), random->bounded(720)));
        m.img = posters.isEmpty() ? QString() : posters.at(i % posters.size());
        list.append(m);
    }
    markers.setMarkers(list);
    // Wait for the posters, so the markers are drawn as a user sees them.
    view.render(&frame);
    TestSupport::waitUntil(
        [&] {
            return std::all_of(posters.begin(), posters.end(), [](const QString &p) {
                return !ImageCache::shared().cached(QUrl(p)).isNull();
            });
        },
        20000);
    view.render(&frame);
    const double withMarkers = medianFrameUs(view, 201);
    std::printf(
        "pan step frame: %.0f us bare, %.0f us with 300 markers (%lld posters): ratio %.2f (aim <= 1.5)\n",
        bare, withMarkers, qlonglong(posters.size()), withMarkers / bare);
    markers.setMarkers({});

    // Zoom in and out 20 times around one point.
    emulator.clearRequests();
    const QPointF point(400, 300);
    for (int i = 0; i < 20; ++i) {
        view.zoomAround(point, 15.0);
        settle(view, loader, frame);
        view.zoomAround(point, 14.0);
        settle(view, loader, frame);
    }
    const QHash<QString, int> zoomCounts = tileRequests(emulator);
    std::printf("zoom: 20 times in and out; %lld tiles requested, at most %d time(s) each\n",
                qlonglong(zoomCounts.size()), worst(zoomCounts));
    const bool ok = worst(panCounts) <= 1 && worst(zoomCounts) <= 1 && peakMemory <= loader.memoryLimit();
    return ok ? 0 : 2;
}
