// The shared image cache against a scripted HTTP server: how often posters are
// downloaded and decoded, what memory keeps, what the disk folder holds and how it is
// kept within its bound, and how failures end.

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "classes/ImageCache.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <dirent.h>
#include <sched.h>

using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// PNG is lossless, so a colour filled in here comes back exactly and the tests can compare decoded
// pixels for equality.
QByteArray pngBytes(int side, QColor color) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedAnswer imageAnswer(const QByteArray &bytes) {
    ScriptedAnswer a;
    a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/png")});
    a.body = bytes;
    return a;
}

// Shared by the coroutine and the test through a shared_ptr, so the result can still be read after
// the cache is gone. The done flag tells a load that ended with a null image from one that has not
// ended.
struct Fetch {
    QImage image;
    bool done = false;
};

// Parameters, unlike lambda captures, live in the coroutine frame.
QCoro::Task<> fetchInto(ImageCache *cache, QUrl url, std::shared_ptr<Fetch> out) {
    // Named: GCC 12 never frees the frame of a temporary task in a co_await.
    QCoro::Task<QImage> getting = cache->get(url);
    // The image is stored before done is set, so whoever sees done can read the image.
    out->image = co_await getting;
    out->done = true;
}

// Runs get() to its end and hands back the image.
QImage getNow(ImageCache &cache, const QUrl &url) {
    // The flag is polled through waitUntil(), whose result is not looked at: if it gives up, the
    // caller gets the same null image as from a failed load.
    auto fetch = std::make_shared<Fetch>();
    // A QCoro task starts running at once and goes on when the returned object is dropped, so the
    // call needs no co_await.
    fetchInto(&cache, url, fetch);
    waitUntil([&] { return fetch->done; });
    return fetch->image;
}

// A poster-shaped picture, left half red and right half blue, so a decode that lost its
// shape or its halves shows.
QByteArray halvesBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // For a width of 640, columns 0 to 319 stay red and 320 to 639 turn blue.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hidden files are listed too, so an empty result means that not even a dot file was left behind.
// QDir sorts by name, which lets a test compare the list with a sorted one.
QStringList diskFiles(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// True only if the whole body was accepted. The file closes on return, so its bytes have left
// QFile's buffer before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// QFile can set a time only on an open file. It is opened for reading, because WriteOnly would
// empty it.
bool setModified(const QString &path, const QDateTime &time) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Every thread of the process on one CPU while it lives: a worker woken there runs at
// once and is done before the thread that woke it goes on.
class OneCpu {
public:
    OneCpu() {
        // Process id 0 means the calling thread, so the mask saved is that of the thread that
        // creates the object.
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the first CPU the thread may already use instead of assuming CPU 0: with only CPUs
        // 2 and 3 allowed, it picks 2.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        applyToAllThreads(one);
    }
    // Gives the creator's saved mask to every thread listed now, including those started
    // meanwhile, which inherited the single CPU.
    ~OneCpu() { applyToAllThreads(m_saved); }

private:
    // sched_setaffinity() changes one thread, not the process, so each thread id under
    // /proc/self/task is set in turn. If that folder cannot be opened, the masks stay as they are.
    static void applyToAllThreads(const cpu_set_t &set) {
        DIR *tasks = opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent *entry = readdir(tasks)) {
            const int tid = atoi(entry->d_name);
            // The entries "." and ".." become 0 in atoi() and are skipped; passing 0 on would mean
            // the calling thread.
            if (tid > 0)
                sched_setaffinity(tid, sizeof set, &set);
        }
        closedir(tasks);
    }
    cpu_set_t m_saved;
};

} // namespace

// Each test scripts the answers of a local server, drives an ImageCache on a temporary folder, and
// then checks the cache's counters and signals, the requests the server saw and the files on disk.
class TestImageCache : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: init() and cleanup() run around each test function and
    // each data row, and a slot ending in _data fills the table for the function it is named
    // after.
    void init();
    void cleanup();

    void twoRequestsOneDownload();
    void concurrentRequestsShareOneDownload();
    void secondRunReadsDisk();
    void diskReadFasterThanItsAwait();
    void startTrimsFolderOldestFirst();
    void writesStayWithinDiskBoundAndHitsKeepEntries();
    void evictsLeastRecentlyUsedByBytes();
    void imageLargerThanBoundIsHandedOutNotKept();
    void failedLoads_data();
    void failedLoads();
    void failureIsRetriedOnlyAfterDelay();
    void rejectsNonHttpAddresses_data();
    void rejectsNonHttpAddresses();
    void diskNamesAreHashes_data();
    void diskNamesAreHashes();
    void damagedDiskEntryIsFetchedAgain();
    void destroyedWhileDownloading();
    void destroyedWithWaitersPending();
    void decodesForTheShownPixels_data();
    void decodesForTheShownPixels();
    void largerSizeLaterDecodesAgain();
    void shownPixelsFollowTheRatio_data();
    void shownPixelsFollowTheRatio();
    void boundFollowsTheLargestScreen_data();
    void boundFollowsTheLargestScreen();

private:
    // Takes the same path string that the test scripts the server with, so the address and the
    // scripted answer match.
    QUrl url(const QString &path) const { return QUrl(m_server->origin() + path); }

    std::unique_ptr<ScriptedServer> m_server;
    // The folder is deleted with this object, so no disk entry passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// If a check here fails, QtTest skips the test function, so the tests can rely on a listening
// server and a usable folder.
void TestImageCache::init() {
    m_server = std::make_unique<ScriptedServer>();
    QVERIFY(m_server->listen());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The caches are locals of the test functions, so none is still using the server or the folder
// here.
void TestImageCache::cleanup() {
    m_server.reset();
    m_dir.reset();
}

void TestImageCache::twoRequestsOneDownload() {
    const QByteArray bytes = pngBytes(8, Qt::red);
    m_server->always(QStringLiteral("/media/a.png"), imageAnswer(bytes));
    ImageCache cache(m_dir->path(), 1 << 20);
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    const QUrl a = url(QStringLiteral("/media/a.png"));

    // The second request comes before the event loop has run, so it meets the first one still
    // unanswered.
    cache.request(a);
    cache.request(a);
    // At least one signal is awaited, not exactly one: the test leaves open whether two joined
    // requests are answered by one signal or two.
    QVERIFY(waitUntil([&] { return loaded.count() >= 1; }));
    const QImage image = cache.cached(a);
    QCOMPARE(image.size(), QSize(8, 8));
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::red));

    // Once in memory: no download, no decode, and loaded() still answers.
    cache.request(a);
    QCOMPARE(getNow(cache, a), image);
    QVERIFY(waitUntil([&] { return loaded.count() >= 2; }));
    // The counts are read only after a quiet spell, so a stray second download would have time to
    // show up in them.
    TestSupport::expectQuiet(50);
    QCOMPARE(m_server->requests(QStringLiteral("/media/a.png")).size(), 1);
    QCOMPARE(cache.downloadCount(), 1);
    QCOMPARE(cache.decodeCount(), 1);
    for (const auto &args : loaded)
        QCOMPARE(args.at(0).toUrl(), a);
}

void TestImageCache::concurrentRequestsShareOneDownload() {
    ScriptedAnswer answer = imageAnswer(pngBytes(4, Qt::blue));
    // Holding the answer back keeps the download open until all callers have joined. Otherwise the
    // first could finish early and the rest would be served from memory, which would prove nothing
    // about sharing.
    answer.held = true;
    m_server->always(QStringLiteral("/p.png"), answer);
    ImageCache cache(m_dir->path(), 1 << 20);
    const QUrl p = url(QStringLiteral("/p.png"));

    QList<std::shared_ptr<Fetch>> fetches;
    for (int i = 0; i < 3; ++i) {
        fetches.append(std::make_shared<Fetch>());
        fetchInto(&cache, p, fetches.last());
    }
    const auto doneCount = [&] {
        return std::count_if(fetches.cbegin(), fetches.cend(), [](const auto &f) { return f->done; });
    };
    // A request() joins the same download as the three get() calls, so both ways in have to share
    // it.
    cache.request(p);
    QVERIFY(waitUntil([&] { return m_server->requests().size() == 1; }));
    TestSupport::expectQuiet(50);
    // No waiter may end before the answer is released.
    QCOMPARE(doneCount(), 0);
    m_server->releaseHeld();

    QVERIFY(waitUntil([&] { return doneCount() == 3; }));
    for (const auto &fetch : fetches)
        QCOMPARE(fetch->image.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(cache.downloadCount(), 1);
    QCOMPARE(cache.decodeCount(), 1);
}

void TestImageCache::secondRunReadsDisk() {
    m_server->always(QStringLiteral("/x.png"), imageAnswer(pngBytes(6, Qt::green)));
    const QUrl x = url(QStringLiteral("/x.png"));
    {
        // The inner scope ends the first cache before the second opens the same folder, as in two
        // runs of a program.
        ImageCache first(m_dir->path(), 1 << 20);
        QVERIFY(!getNow(first, x).isNull());
        // The entry has to be on disk by the time get() hands out the image.
        QVERIFY(QFileInfo::exists(first.diskPath(x)));
    }
    ImageCache second(m_dir->path(), 1 << 20);
    QVERIFY(second.cached(x).isNull()); // memory starts empty
    const QImage image = getNow(second, x);
    QCOMPARE(image.size(), QSize(6, 6));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::green));
    // The counters belong to one cache object, so the second starts at zero, while the server's
    // single request is the one made by the first.
    QCOMPARE(second.downloadCount(), 0);
    QCOMPARE(second.decodeCount(), 1);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestImageCache::diskReadFasterThanItsAwait() {
    // Nothing stays in memory, so each get() reads the disk again.
    ImageCache cache(m_dir->path(), 1);
    QList<QUrl> urls;
    for (int i = 0; i < 4; ++i) {
        urls.append(url(QStringLiteral("/fast%1.png").arg(i)));
        // The pictures are put straight under the names the cache will look for, and the server
        // has no answer scripted for them, so the disk is the only source.
        QVERIFY(writeFile(cache.diskPath(urls.last()), pngBytes(6, QColor::fromHsv(i * 60, 255, 255))));
    }
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    // Created after the cache, so worker threads that already exist are pinned too; threads
    // started later inherit the mask of the thread that starts them.
    const OneCpu oneCpu;
    for (int round = 0; round < 200; ++round) {
        // The four addresses take turns, 50 rounds each. Round 5 uses urls[1], whose picture has
        // hue 60.
        const QUrl &u = urls[round % urls.size()];
        const int before = loaded.count();
        cache.request(u);
        QCOMPARE(loaded.count(), before); // never inside the call
        auto fetch = std::make_shared<Fetch>();
        fetchInto(&cache, u, fetch);
        // If the worker's result were lost because it came before the await was in place, done
        // would stay false for good. The wait turns that into a failure that names the round.
        QVERIFY2(waitUntil([&] { return fetch->done; }, 10000),
                 qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(fetch->image.pixel(2, 2), QColor::fromHsv((round % urls.size()) * 60, 255, 255).rgb());
    }
    QCOMPARE(cache.downloadCount(), 0);
    QCOMPARE(m_server->requests().size(), 0);
}

void TestImageCache::startTrimsFolderOldestFirst() {
    const QString dir = m_dir->path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList entries;
    for (int i = 0; i < 5; ++i) {
        // Named like entries; i hours old, so entries[4] is the oldest.
        entries.append(QString::fromLatin1(QByteArray(64, "0123456789abcdef"[i])));
        QVERIFY(writeFile(dir + u'/' + entries[i], QByteArray(1000, 'x')));
        // The ages run from one hour for entries[0] to five hours for entries[4].
        QVERIFY(setModified(dir + u'/' + entries[i], now.addSecs(-3600 * (i + 1))));
    }
    // Both names are an entry's name with a suffix. The one aged two hours has to be removed,
    // while the one just written has to stay, as it could belong to a write still going on.
    const QString stale = entries[0] + QStringLiteral(".a1b2c3"),
                  fresh = entries[1] + QStringLiteral(".d4e5f6");
    for (const QString &name : {stale, fresh, QStringLiteral("notes.txt")})
        QVERIFY(writeFile(dir + u'/' + name, QByteArray(5000, 'y')));
    QVERIFY(setModified(dir + u'/' + stale, now.addSecs(-7200)));
    // A day old, yet it has to stay, because its name is not that of an entry.
    QVERIFY(setModified(dir + u'/' + QStringLiteral("notes.txt"), now.addSecs(-86400)));

    ImageCache cache(dir, 1 << 20);
    QCOMPARE(cache.diskLimit(), ImageCache::kDefaultDiskLimit);
    // Nine tenths of 3000 is 2700. The five entries hold 5000 bytes, so the oldest go one by one,
    // through 4000 and 3000, until 2000 fits.
    cache.setDiskLimit(3000);
    // One trim for the start, one for the new bound.
    QVERIFY(waitUntil([&] { return cache.trimCount() == 2; }));
    // Down to nine tenths of the bound: the two newest entries.
    QCOMPARE(cache.diskUsage(), 2000);
    // The fresh file and notes.txt hold 5000 bytes each, yet the usage above is 2000: only entries
    // count towards it.
    QStringList expected{entries[0], entries[1], fresh, QStringLiteral("notes.txt")};
    expected.sort();
    QCOMPARE(diskFiles(dir), expected);
}

void TestImageCache::writesStayWithinDiskBoundAndHitsKeepEntries() {
    const QStringList paths{QStringLiteral("/a.png"), QStringLiteral("/b.png"), QStringLiteral("/c.png")};
    QList<QByteArray> bodies;
    for (int i = 0; i < paths.size(); ++i) {
        bodies.append(pngBytes(16, QColor::fromHsv(i * 100, 255, 255)));
        m_server->always(paths[i], imageAnswer(bodies[i]));
    }
    // The sums below count in whole posters, so all three files must have the same size.
    QCOMPARE(bodies[1].size(), bodies[0].size());
    QCOMPARE(bodies[2].size(), bodies[0].size());
    const qint64 each = bodies[0].size();
    // Nothing stays in memory; the folder holds two posters, not three.
    ImageCache cache(m_dir->path(), 1);
    // Two and a half posters. A third goes over the bound, and the trim down to nine tenths, 2.25
    // posters, leaves two.
    cache.setDiskLimit(2 * each + each / 2);
    // Both early trims must be over first, so that the third one counted below can only come from
    // writing c.
    QVERIFY(waitUntil([&] { return cache.trimCount() == 2; }));
    const QUrl a = url(paths[0]), b = url(paths[1]), c = url(paths[2]);

    QVERIFY(!getNow(cache, a).isNull());
    QVERIFY(!getNow(cache, b).isNull());
    QCOMPARE(cache.diskUsage(), 2 * each);
    // Two posters are within the bound, so writing them starts no trim.
    QCOMPARE(cache.trimCount(), 2);
    // a was written before b, and read again since.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The times are set by hand to be an hour apart, so the order does not hang on the clock's
    // resolution. By these times alone, a would be the first to go.
    QVERIFY(setModified(cache.diskPath(a), now.addSecs(-7200)));
    QVERIFY(setModified(cache.diskPath(b), now.addSecs(-3600)));
    // Memory keeps nothing, so this get() reads the file. That read has to make a newer than b, or
    // the next trim would remove a.
    QCOMPARE(getNow(cache, a).pixel(0, 0), QColor::fromHsv(0, 255, 255).rgb());
    QCOMPARE(cache.downloadCount(), 2);

    QVERIFY(!getNow(cache, c).isNull());
    QVERIFY(waitUntil([&] { return cache.trimCount() == 3; }));
    QVERIFY(QFileInfo::exists(cache.diskPath(a)));
    QVERIFY(!QFileInfo::exists(cache.diskPath(b)));
    QVERIFY(QFileInfo::exists(cache.diskPath(c)));
    QCOMPARE(cache.diskUsage(), 2 * each);

    // What was trimmed is fetched again.
    QCOMPARE(getNow(cache, b).pixel(0, 0), QColor::fromHsv(100, 255, 255).rgb());
    // One download each for a, b and c, and a second for b.
    QCOMPARE(cache.downloadCount(), 4);
    QCOMPARE(m_server->requests(paths[1]).size(), 2);
}

void TestImageCache::evictsLeastRecentlyUsedByBytes() {
    const QStringList paths{QStringLiteral("/a.png"), QStringLiteral("/b.png"), QStringLiteral("/c.png")};
    for (const QString &path : paths)
        m_server->always(path, imageAnswer(pngBytes(16, Qt::yellow)));
    // The memory bound counts decoded bytes, not file bytes, so the size is measured on a decoded
    // image.
    const qint64 each = QImage::fromData(pngBytes(16, Qt::yellow)).sizeInBytes();
    QVERIFY(each > 0);
    // Room for two images, not three.
    ImageCache cache(m_dir->path(), 2 * each + each / 2);
    const QUrl a = url(paths[0]), b = url(paths[1]), c = url(paths[2]);

    QVERIFY(!getNow(cache, a).isNull());
    QVERIFY(!getNow(cache, b).isNull());
    QCOMPARE(cache.memoryUsage(), 2 * each);
    // cached() counts as a use. Without this call a would be the oldest, and c would push out a
    // instead of b.
    QVERIFY(!cache.cached(a).isNull()); // a is now the most recently used
    QVERIFY(!getNow(cache, c).isNull());

    QVERIFY(!cache.cached(a).isNull());
    QVERIFY(cache.cached(b).isNull());
    QVERIFY(!cache.cached(c).isNull());
    QVERIFY(cache.memoryUsage() <= cache.memoryLimit());
    QCOMPARE(cache.decodeCount(), 3);

    // The evicted one comes back from disk: decoded again, not downloaded again.
    QVERIFY(!getNow(cache, b).isNull());
    // Every poster is still on disk, so only the decode count goes up, from 3 to 4.
    QCOMPARE(cache.downloadCount(), 3);
    QCOMPARE(cache.decodeCount(), 4);
    QCOMPARE(m_server->requests().size(), 3);
}

void TestImageCache::imageLargerThanBoundIsHandedOutNotKept() {
    m_server->always(QStringLiteral("/big.png"), imageAnswer(pngBytes(64, Qt::cyan)));
    // At 32 bits a pixel the picture takes 64 * 64 * 4 = 16384 bytes, sixteen times this bound.
    // The caller still gets it, and memory stays empty.
    ImageCache cache(m_dir->path(), 1024);
    const QUrl big = url(QStringLiteral("/big.png"));
    const QImage image = getNow(cache, big);
    QCOMPARE(image.size(), QSize(64, 64));
    QVERIFY(cache.cached(big).isNull());
    QCOMPARE(cache.memoryUsage(), 0);
}

void TestImageCache::failedLoads_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray png = pngBytes(8, Qt::red);
    QTest::newRow("404 with text") << 404 << QByteArray("not found");
    // The body would decode, so this row shows that the status alone is enough to refuse it.
    QTest::newRow("404 with an image body") << 404 << png;
    QTest::newRow("500") << 500 << QByteArray("boom");
    QTest::newRow("200 html") << 200 << QByteArray("<html><body>hello</body></html>");
    QTest::newRow("200 empty") << 200 << QByteArray();
    // The PNG starts correctly and breaks off halfway, so looking at its first bytes would not be
    // enough to reject it.
    QTest::newRow("200 truncated png") << 200 << png.left(png.size() / 2);
}

void TestImageCache::failedLoads() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedAnswer answer = ScriptedAnswer::text(status, body);
    m_server->always(QStringLiteral("/bad"), answer);
    ImageCache cache(m_dir->path(), 1 << 20);
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    QSignalSpy failed(&cache, &ImageCache::failed);
    const QUrl bad = url(QStringLiteral("/bad"));

    // Must be set before the load. QtTest hides the matching warning and fails the test if it
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ImageCache: could not load")));
    QVERIFY(getNow(cache, bad).isNull());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUrl(), bad);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(cache.cached(bad).isNull());
    // A refused body must not reach the disk, where a later run would take it for an entry.
    QVERIFY(diskFiles(m_dir->path()).isEmpty());
}

void TestImageCache::failureIsRetriedOnlyAfterDelay() {
    // The answers are served in this order. The second one is good, so a null image further down
    // shows that the server was not asked again.
    m_server->enqueue(QStringLiteral("/later.png"), ScriptedAnswer::text(503, "busy"));
    m_server->enqueue(QStringLiteral("/later.png"), imageAnswer(pngBytes(8, Qt::red)));

    ImageCache cache(m_dir->path(), 1 << 20);
    QSignalSpy failed(&cache, &ImageCache::failed);
    const QUrl later = url(QStringLiteral("/later.png"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not load")));
    QVERIFY(getNow(cache, later).isNull());

    // A repaint loop asking again and again does not reach the server.
    for (int i = 0; i < 20; ++i)
        cache.request(later);
    QVERIFY(getNow(cache, later).isNull());
    // One failure from the first get(), 20 from the loop and one from the second get(): each call
    // gets its own answer even when nothing is downloaded.
    QVERIFY(waitUntil([&] { return failed.count() == 22; }));
    QCOMPARE(m_server->requests().size(), 1);

    // With no delay, the earlier failure no longer holds the address back, and the next get()
    // takes the queued picture.
    cache.setRetryDelay(0);
    const QImage image = getNow(cache, later);
    QCOMPARE(image.size(), QSize(8, 8));
    QCOMPARE(m_server->requests().size(), 2);
}

void TestImageCache::rejectsNonHttpAddresses_data() {
    QTest::addColumn<QUrl>("address");
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd"));
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/a.png"));
    QTest::newRow("data") << QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo="));
    QTest::newRow("relative") << QUrl(QStringLiteral("media/a.png"));
    QTest::newRow("empty") << QUrl();
    // The scheme is right but the host is empty, so checking the scheme alone would let this one
    // through.
    QTest::newRow("no host") << QUrl(QStringLiteral("http:///a.png"));
}

void TestImageCache::rejectsNonHttpAddresses() {
    QFETCH(QUrl, address);
    QVERIFY(!ImageCache::isAllowed(address));
    ImageCache cache(m_dir->path(), 1 << 20);
    QSignalSpy failed(&cache, &ImageCache::failed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not an http")));
    cache.request(address);
    // The refusal could be known at once, yet the signal comes on a later turn, so callers see the
    // same order as with a real load.
    QCOMPARE(failed.count(), 0); // never inside the call
    QVERIFY(waitUntil([&] { return failed.count() == 1; }));
    QCOMPARE(cache.downloadCount(), 0);
    QVERIFY(diskFiles(m_dir->path()).isEmpty());
}

// Each of these is an allowed address, but taken as a file name the last three could point outside
// the folder.
void TestImageCache::diskNamesAreHashes_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << QStringLiteral("https://example.org/media/a.png");
    QTest::newRow("dot segments") << QStringLiteral("https://example.org/%2e%2e/%2e%2e/etc/passwd");
    QTest::newRow("query") << QStringLiteral("https://example.org/p?f=../../x&y=/tmp/z");
    QTest::newRow("encoded slash") << QStringLiteral("http://example.org/a%2F..%2F..%2Fb.png");
}

void TestImageCache::diskNamesAreHashes() {
    QFETCH(QString, address);
    ImageCache cache(m_dir->path(), 1 << 20);
    const QUrl u(address);
    QVERIFY(ImageCache::isAllowed(u));
    const QFileInfo info(cache.diskPath(u));
    // The file lies directly in the cache folder, with no subfolder made from the address.
    QCOMPARE(info.absolutePath(), QDir(m_dir->path()).absolutePath());
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(info.fileName()).hasMatch());
    // Another address gets another file.
    QVERIFY(cache.diskPath(u) != cache.diskPath(QUrl(address + QStringLiteral("#2"))));
}

void TestImageCache::damagedDiskEntryIsFetchedAgain() {
    const QByteArray good = pngBytes(5, Qt::magenta);
    m_server->always(QStringLiteral("/d.png"), imageAnswer(good));
    ImageCache cache(m_dir->path(), 1 << 20);
    const QUrl d = url(QStringLiteral("/d.png"));
    {
        QFile file(cache.diskPath(d));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The inner scope closes the file, so the garbage is on disk before get() reads it.
        file.write("garbage, not a picture");
    }
    const QImage image = getNow(cache, d);
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::magenta));
    QCOMPARE(m_server->requests().size(), 1);
    QFile file(cache.diskPath(d));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The entry is replaced, and it holds the bytes as the server sent them, not a picture encoded
    // anew.
    QCOMPARE(file.readAll(), good);
}

void TestImageCache::destroyedWhileDownloading() {
    ScriptedAnswer answer = imageAnswer(pngBytes(4, Qt::red));
    answer.held = true;
    m_server->always(QStringLiteral("/slow.png"), answer);
    auto cache = std::make_unique<ImageCache>(m_dir->path(), 1 << 20);
    auto fetch = std::make_shared<Fetch>();
    fetchInto(cache.get(), url(QStringLiteral("/slow.png")), fetch);
    // The request has reached the server and its answer is held, so the cache is destroyed in the
    // middle of a download.
    QVERIFY(waitUntil([&] { return m_server->requests().size() == 1; }));
    cache.reset();
    // The waiter ends with the cache, empty-handed; the answer that comes later is dropped.
    QVERIFY(fetch->done);
    QVERIFY(fetch->image.isNull());
    m_server->releaseHeld();
    TestSupport::expectQuiet(100);
    // The late answer must not leave a file behind either.
    QVERIFY(diskFiles(m_dir->path()).isEmpty());
}

void TestImageCache::destroyedWithWaitersPending() {
    // Two addresses downloading, one of them asked twice: every get() still waiting ends
    // when the cache goes (a sanitizer run's leak check sees that each frame is freed).
    ScriptedAnswer held = imageAnswer(pngBytes(4, Qt::red));
    held.held = true;
    m_server->always(QStringLiteral("/slow.png"), held);
    m_server->always(QStringLiteral("/other.png"), held);
    auto cache = std::make_unique<ImageCache>(m_dir->path(), 1 << 20);
    QList<std::shared_ptr<Fetch>> fetches;
    for (const QString &path :
         {QStringLiteral("/slow.png"), QStringLiteral("/slow.png"), QStringLiteral("/other.png")}) {
        fetches.append(std::make_shared<Fetch>());
        fetchInto(cache.get(), url(path), fetches.last());
    }
    // Three waiters but two requests, as the two for the same address share one download.
    QVERIFY(waitUntil([&] { return m_server->requests().size() == 2; }));
    cache.reset();
    for (const auto &fetch : std::as_const(fetches)) {
        QVERIFY(fetch->done);
        QVERIFY(fetch->image.isNull());
    }
    // The answers are let go only now, to show that they no longer change what the waiters were
    // given.
    m_server->releaseHeld();
    TestSupport::expectQuiet(100);
    for (const auto &fetch : std::as_const(fetches))
        QVERIFY(fetch->image.isNull());
}

void TestImageCache::decodesForTheShownPixels_data() {
    QTest::addColumn<QSizeF>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("decoded");
    // A 640x360 poster.
    QTest::newRow("a tile at 100 %") << QSizeF(320, 180) << 1.0 << QSize(320, 180);
    // 320 * 1.25 = 400 and 180 * 1.25 = 225.
    QTest::newRow("the tile at 125 %") << QSizeF(320, 180) << 1.25 << QSize(400, 225);
    QTest::newRow("the tile at 150 %") << QSizeF(320, 180) << 1.5 << QSize(480, 270);
    QTest::newRow("the tile at 200 %: the picture's own pixels")
        << QSizeF(320, 180) << 2.0 << QSize(640, 360);
    // The square needs 200x200 pixels. The picture is scaled until its shorter side reaches 200,
    // which makes the width 640 * 200 / 360 = 355.6, cut to 355.
    QTest::newRow("a square covered, cropped later") << QSizeF(100, 100) << 2.0 << QSize(355, 200);
    QTest::newRow("larger than the picture: never blown up") << QSizeF(1000, 600) << 1.0 << QSize(640, 360);
    // Covering 400x400 would need a height of 400, more than the 360 there are, so the picture
    // keeps its own size.
    QTest::newRow("taller than the picture in one direction") << QSizeF(400, 400) << 1.0 << QSize(640, 360);
    QTest::newRow("no size given") << QSizeF() << 1.0 << QSize(640, 360);
}

void TestImageCache::decodesForTheShownPixels() {
    QFETCH(QSizeF, logical);
    QFETCH(qreal, ratio);
    QFETCH(QSize, decoded);
    m_server->always(QStringLiteral("/poster.png"), imageAnswer(halvesBytes(640, 360)));
    ImageCache cache(m_dir->path(), 8 << 20);
    const QUrl u = url(QStringLiteral("/poster.png"));
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    // A default QSizeF is invalid and becomes an empty QSize, which asks for the picture at its
    // own size.
    const QSize shown = logical.isValid() ? ImageCache::shownPixels(logical, ratio) : QSize();
    cache.request(u, shown);
    QVERIFY(waitUntil([&] { return loaded.count() == 1; }));
    const QImage image = cache.cached(u);
    QCOMPARE(image.size(), decoded);
    // The samples lie close to the outer edges, away from the middle, where scaling may blend red
    // and blue.
    QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2), QColor(Qt::blue));
    QVERIFY(cache.covers(u, shown));

    // From the disk in a later run, the same.
    ImageCache again(m_dir->path(), 8 << 20);
    QSignalSpy loadedAgain(&again, &ImageCache::loaded);
    again.request(u, shown);
    QVERIFY(waitUntil([&] { return loadedAgain.count() == 1; }));
    QCOMPARE(again.cached(u).size(), decoded);
    QCOMPARE(again.downloadCount(), 0);
}

void TestImageCache::largerSizeLaterDecodesAgain() {
    m_server->always(QStringLiteral("/poster.png"), imageAnswer(halvesBytes(640, 360)));
    ImageCache cache(m_dir->path(), 8 << 20);
    const QUrl u = url(QStringLiteral("/poster.png"));
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    const QSize onTheFirstScreen = ImageCache::shownPixels(QSizeF(160, 90), 1.0);
    cache.request(u, onTheFirstScreen);
    QVERIFY(waitUntil([&] { return loaded.count() == 1; }));
    QCOMPARE(cache.cached(u).size(), QSize(160, 90));

    // The window moves to a 200 % screen: too few pixels there, decoded again from the file.
    // (The worker may finish before request() returns, so what is cached meanwhile is not
    // asserted; the answer itself always comes on a later turn.)
    const QSize onTheDenseScreen = ImageCache::shownPixels(QSizeF(160, 90), 2.0);
    QVERIFY(!cache.covers(u, onTheDenseScreen));
    // The file on disk is the full picture, not the 160x90 decode, so the larger size needs a
    // second decode but no second download.
    cache.request(u, onTheDenseScreen);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(waitUntil([&] { return loaded.count() == 2; }));
    QCOMPARE(cache.cached(u).size(), QSize(320, 180));
    QCOMPARE(cache.downloadCount(), 1);
    QCOMPARE(cache.decodeCount(), 2);

    // Back on the first screen the larger one serves: nothing decoded.
    QVERIFY(cache.covers(u, onTheFirstScreen));
    cache.request(u, onTheFirstScreen);
    QVERIFY(waitUntil([&] { return loaded.count() == 3; }));
    // The larger image stays in memory and is not replaced by a smaller one.
    QCOMPARE(cache.cached(u).size(), QSize(320, 180));
    QCOMPARE(cache.decodeCount(), 2);
    // get() wants the picture itself.
    QCOMPARE(getNow(cache, u).size(), QSize(640, 360));
    // Even the full 640x360 picture comes from the disk file.
    QCOMPARE(cache.downloadCount(), 1);
}

void TestImageCache::shownPixelsFollowTheRatio_data() {
    QTest::addColumn<QSizeF>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("100 %") << QSizeF(80, 45) << 1.0 << 1 << QSize(80, 45);
    // 45 * 1.25 = 56.25 becomes 57: rounding down would leave the picture short of pixels.
    QTest::newRow("125 %, rounded up") << QSizeF(80, 45) << 1.25 << 1 << QSize(100, 57);
    QTest::newRow("150 %") << QSizeF(68, 68) << 1.5 << 1 << QSize(102, 102);
    QTest::newRow("200 %") << QSizeF(525.5, 250) << 2.0 << 1 << QSize(1051, 500);
    // 1050 goes up to 9 * 128 = 1152, and 500 to 4 * 128 = 512. Nearby sizes end on the same step.
    QTest::newRow("in steps of 128") << QSizeF(525, 250) << 2.0 << 128 << QSize(1152, 512);
    // A ratio of zero counts as 1; multiplying by it would leave no pixels.
    QTest::newRow("no ratio known") << QSizeF(80, 45) << 0.0 << 1 << QSize(80, 45);
}

void TestImageCache::shownPixelsFollowTheRatio() {
    QFETCH(QSizeF, logical);
    QFETCH(qreal, ratio);
    QFETCH(int, step);
    QFETCH(QSize, pixels);
    QCOMPARE(ImageCache::shownPixels(logical, ratio, step), pixels);
}

void TestImageCache::boundFollowsTheLargestScreen_data() {
    QTest::addColumn<QList<QSize>>("screens");
    QTest::addColumn<qint64>("bound");
    // The LL keeps the product in 64 bits and gives it the qint64 type of the column, which QtTest
    // requires to match exactly.
    const qint64 window = 3LL * 1280 * 720 * 4; // three screenfuls of 32-bit pixels
    QTest::newRow("no screen: the window's size") << QList<QSize>{} << window;
    // The window's size is the floor, so a small screen does not lower the bound.
    QTest::newRow("a screen smaller than the window") << QList<QSize>{{800, 600}} << window;
    QTest::newRow("full HD") << QList<QSize>{{1920, 1080}} << 3LL * 1920 * 1080 * 4;
    // Only the largest screen counts; the sizes are not added up.
    QTest::newRow("the denser of two screens, in device pixels")
        << QList<QSize>{{1920, 1080}, {3840, 2160}} << 3LL * 3840 * 2160 * 4;
}

void TestImageCache::boundFollowsTheLargestScreen() {
    QFETCH(QList<QSize>, screens);
    QFETCH(qint64, bound);
    QCOMPARE(ImageCache::boundFor(screens), bound);
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
LORVANS_TEST_GUILESS_MAIN(TestImageCache)
#include "tst_imagecache.moc"
