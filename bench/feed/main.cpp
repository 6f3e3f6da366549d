// The home feed's grid at scale, and the poster cache behind it.
//
//   bench_feed                run both parts, print the results as ratios
//   bench_feed --tiles N      one grid of N tiles; prints "heap <bytes> paint <us>"
//
// Grid: a model of N way tiles in the real grid view and tile delegate, its
// posters served by an in-process server. Measured in a fresh process per N:
// heap bytes in use once the first viewport is painted with its posters, and
// the median time to paint one viewport. The goal: 10 000 tiles cost what 100
// do, apart from the records themselves.
//
// Posters: the real feed against the emulator with its demo set, scrolled to
// the end and back three times; counts the poster requests the emulator saw,
// the cache's downloads and decodes, with a memory bound that holds every
// poster and one that holds eight (the most one viewport shows).

#include "Emulator.h"
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "api/HttpClient.h"
#include "classes/ImageCache.h"
#include "generated/S.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QByteArray posterBytes() {
    QImage image(500, 281, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int runGrid(int tiles) {
    TestSupport::ScriptedServer server;
    if (!server.listen())
        return 1;
    TestSupport::ScriptedAnswer poster;
    poster.headers = {{"Content-Type", "image/png"}};
    poster.body = posterBytes();
    server.setFallback(poster);
    QTemporaryDir disk;
    ImageCache cache(disk.path(), 64 * 1024 * 1024);

    const size_t before = heapInUse();
    LorvanListModel model;
    QList<ShortLorvanModel> items;
    items.reserve(tiles);
    for (int i = 0; i < tiles; ++i) {
        const QJsonObject json{
            {u"uuid"_s, u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'))},
            {u"street"_s, u"Москва, Тверская улица, %1"_s.arg(i)},
            {u"time"_s, u"12:%1"_s.arg(i % 60, 2, 10, QLatin1Char('0'))},
            {u"paymentStatus"_s, i % 2},
            {u"typeContent"_s, QJsonObject{{u"name"_s, u"Video"_s}, {u"type"_s, 0}}},
            {u"framerate"_s, QJsonObject{{u"name"_s, u"60"_s}, {u"type"_s, 5}}},
            {u"poster"_s, QJsonObject{{u"poster_500"_s, QString(server.origin() + u"/p/%1.png"_s.arg(i))}}}};
        items.append(*ShortLorvanModel::fromJson(json));
    }
    model.append(items);
    items = {}; // only the model keeps the records
    PostGridView view;
    auto *delegate = new PostButton(&view, &cache);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(1120, 720);
    view.show();
    // First paint asks for the visible posters; wait until they are in.
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&target);
    TestSupport::waitUntil([&] { return server.requests().size() >= 6 && cache.downloadCount() >= 6; },
                           20000);
    TestSupport::waitUntil([&] { return false; }, 300);
    view.viewport()->render(&target);
    const size_t heap = heapInUse() - before;

    for (int i = 0; i < 10; ++i) // warm caches (glyphs, blurred posters)
        view.viewport()->render(&target);
    std::vector<qint64> times;
    for (int i = 0; i < 101; ++i) {
        QElapsedTimer clock;
        clock.start();
        view.viewport()->render(&target);
        times.push_back(clock.nsecsElapsed() / 1000);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("heap %zu paint %lld requests %d\n", heap, static_cast<long long>(times[times.size() / 2]),
                int(server.requests().size()));
    return 0;
}

struct GridResult {
    double heap = 0;
    double paint = 0;
    int requests = 0;
};

GridResult measureGrid(int tiles) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--tiles"_s, QString::number(tiles)});
    child.waitForFinished(60000);
    GridResult r;
    const QList<QByteArray> parts = child.readAllStandardOutput().simplified().split(' ');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i] == "heap")
            r.heap = parts[i + 1].toDouble();
        else if (parts[i] == "paint")
            r.paint = parts[i + 1].toDouble();
        else if (parts[i] == "requests")
            r.requests = parts[i + 1].toInt();
    }
    return r;
}

void scrollFeed(HomeModule *feed, int passes) {
    PostGridView *grid = feed->grid();
    auto step = [&](int value) {
        grid->verticalScrollBar()->setValue(value);
        // Let the visible posters arrive before moving on, as a reader would.
        TestSupport::waitUntil([&] { return false; }, 120);
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (int v = 0; v <= grid->maxScrollExtent(); v += grid->viewport()->height() / 2)
            step(v);
        step(grid->maxScrollExtent());
        for (int v = grid->maxScrollExtent(); v >= 0; v -= grid->viewport()->height() / 2)
            step(v);
        step(0);
    }
}

int runPosters() {
    TestSupport::Emulator emulator;
    QString error;
    if (!emulator.start(&error)) {
        std::printf("emulator: %s\n", qPrintable(error));
        return 1;
    }
    HttpClient::install();
    TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
    std::printf("== poster cache: feed of the demo set scrolled to the end and back 3 times\n");
    // The second run's bound holds as many posters as one viewport shows at most (8),
    // measured from the first run's decoded sizes.
    qint64 perPoster = 0;
    for (int run = 0; run < 2; ++run) {
        const qint64 bound = run == 0 ? qint64(64) * 1024 * 1024 : perPoster * 8;
        ImageCache &cache = ImageCache::shared();
        // The shared cache starts empty for each run: a fresh disk folder and bound.
        cache.setMemoryLimit(0);
        cache.setMemoryLimit(bound);
        const int downloads0 = cache.downloadCount();
        const int decodes0 = cache.decodeCount();
        const QString folder = cache.diskPath(QUrl(u"http://x/"_s)).section(u'/', 0, -2);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        emulator.clearRequests();
        Main root;
        root.resize(1280, 720);
        root.show();
        root.start(u"/index"_s);
        TestSupport::waitUntil([&] { return root.started(); }, 10000);
        auto *index = qobject_cast<Index *>(root.router()->currentScreen());
        auto *feed = index ? qobject_cast<HomeModule *>(index->currentModule()) : nullptr;
        if (!feed)
            return 1;
        // Load every page first so the scroll covers all tiles.
        TestSupport::waitUntil([&] { return feed->state()->ways()->rowCount() > 0; }, 10000);
        while (feed->state()->page() < feed->state()->maxPage()) {
            feed->state()->loadNextPage();
            TestSupport::waitUntil([&] { return !feed->state()->pageLoading(); }, 10000);
        }
        QSet<QUrl> posters;
        for (const ShortLorvanModel &way : feed->state()->ways()->items())
            if (way.poster() && way.poster()->poster500())
                posters.insert(QUrl(*way.poster()->poster500()));
        scrollFeed(feed, 3);
        int mediaRequests = 0;
        for (const auto &entry : emulator.requests(u"/media/"_s))
            mediaRequests += entry.method == u"GET" ? 1 : 0;
        if (run == 0 && !posters.isEmpty())
            perPoster = cache.memoryUsage() / posters.size();
        std::printf(
            "memory bound %5.1f MiB (%3lld posters): tiles %d, distinct posters %d, poster requests at the "
            "emulator %d, downloads %d, decodes %d\n",
            bound / 1048576.0, perPoster ? static_cast<long long>(bound / perPoster) : -1LL,
            int(feed->state()->ways()->rowCount()), int(posters.size()), mediaRequests,
            cache.downloadCount() - downloads0, cache.decodeCount() - decodes0);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    S::load(u"en"_s);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--tiles")
        return runGrid(args[2].toInt());

    std::printf("== feed grid: one viewport (1120x720) of the real grid and tile delegate\n");
    // Three fresh processes per size, alternating, so a busy moment of the machine does
    // not land on one size only; the median run of each counts.
    auto median = [](std::vector<GridResult> runs) {
        std::sort(runs.begin(), runs.end(),
                  [](const GridResult &a, const GridResult &b) { return a.paint < b.paint; });
        return runs[runs.size() / 2];
    };
    std::vector<GridResult> smallRuns, largeRuns;
    for (int i = 0; i < 3; ++i) {
        smallRuns.push_back(measureGrid(100));
        largeRuns.push_back(measureGrid(10000));
    }
    const GridResult small = median(smallRuns);
    const GridResult large = median(largeRuns);
    std::printf("100 tiles:    heap %8.0f KiB, viewport paint %6.0f us, poster requests %d\n",
                small.heap / 1024, small.paint, small.requests);
    std::printf("10000 tiles:  heap %8.0f KiB, viewport paint %6.0f us, poster requests %d\n",
                large.heap / 1024, large.paint, large.requests);
    std::printf("ratio 10000/100: heap %.2f, paint %.2f (records alone: %.0f bytes a tile)\n",
                large.heap / small.heap, large.paint / small.paint, (large.heap - small.heap) / 9900.0);
    return runPosters();
}
