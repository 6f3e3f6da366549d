// The previews kept for the run: one download per address shared by concurrent askers,
// files kept for the page that plays them and for a page opened again, failures that
// keep nothing, the bound on what is kept (least recently used first, never a preview a
// page plays), and the files removed when the cache ends.

#include "ApiFixture.h"
#include "TestMain.h"

#include "classes/PreviewCache.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

struct Fetch {
    bool done = false;
    std::optional<QString> path;
};

QCoro::Task<> fetchInto(PreviewCache *cache, QUrl url, std::shared_ptr<Fetch> out) {
    out->path = co_await cache->file(url);
    out->done = true;
}

std::shared_ptr<Fetch> start(PreviewCache *cache, const QUrl &url) {
    auto out = std::make_shared<Fetch>();
    fetchInto(cache, url, out);
    return out;
}

ScriptedAnswer clip(const QByteArray &bytes, int delayMs = 0) {
    ScriptedAnswer a;
    a.headers = {{"Content-Type", "video/webm"}};
    a.body = bytes;
    a.delayMs = delayMs;
    return a;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class PreviewCacheTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;
    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<PreviewCache> m_cache;

    QUrl url(const QString &name) const { return QUrl(m_server.origin() + u"/media/"_s + name); }
    std::optional<QString> fetch(const QString &name) {
        auto f = start(m_cache.get(), url(name));
        if (!waitUntil([&] { return f->done; }, 10000))
            return QStringLiteral("<never settled>");
        return f->path;
    }
    int gets(const QString &name) const { return int(m_server.requests(u"/media/"_s + name).size()); }
    // The files in the cache's folder.
    QStringList files() const {
        QStringList out;
        const QDir base(m_base->path());
        for (const QString &dir : base.entryList({u"previews-*"_s}, QDir::Dirs))
            for (const QString &f : QDir(base.filePath(dir)).entryList(QDir::Files))
                if (f != u"lock"_s)
                    out << f;
        return out;
    }

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
    }
    void init() {
        m_server.clear();
        m_base = std::make_unique<QTemporaryDir>();
        QVERIFY(m_base->isValid());
        m_cache = std::make_unique<PreviewCache>(m_base->path());
    }
    void cleanup() {
        m_cache.reset();
        m_base.reset();
    }

    void oneDownloadSharedByConcurrentAskersAndKept() {
        const QByteArray bytes = QByteArray(300 * 1024, 'v') + "end";
        m_server.always(u"/media/a.webm"_s, clip(bytes, 200));
        auto first = start(m_cache.get(), url(u"a.webm"_s));
        auto second = start(m_cache.get(), url(u"a.webm"_s));
        QVERIFY(waitUntil([&] { return first->done && second->done; }, 10000));
        QVERIFY(first->path);
        QCOMPARE(second->path, first->path);
        QCOMPARE(readAll(*first->path), bytes);
        // Asked again later (a loop, a page opened again): the same file, no download.
        QCOMPARE(fetch(u"a.webm"_s), first->path);
        QCOMPARE(gets(u"a.webm"_s), 1);
        QCOMPARE(m_cache->downloadCount(), 1);
        QCOMPARE(m_cache->bytes(), qint64(bytes.size()));
        // The name is not the server's: no address chooses where a file goes.
        QVERIFY(!first->path->contains(u"a.webm"_s));
    }

    void failuresKeepNothingAndAreAskedAgain_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<qint64>("maxBytes");
        QTest::newRow("404") << ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"gone"_s}})
                             << PreviewCache::kMaxBytes;
        QTest::newRow("500") << ScriptedAnswer::text(500, "oops") << PreviewCache::kMaxBytes;
        ScriptedAnswer cut;
        cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nshort";
        QTest::newRow("connection cut") << cut << PreviewCache::kMaxBytes;
        QTest::newRow("past the bound") << clip(QByteArray(64 * 1024, 'x')) << qint64(10 * 1024);
    }
    void failuresKeepNothingAndAreAskedAgain() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(qint64, maxBytes);
        m_cache->setLimits(PreviewCache::kMaxEntries, maxBytes);
        m_server.enqueue(u"/media/bad.webm"_s, answer);
        QCOMPARE(fetch(u"bad.webm"_s), std::optional<QString>());
        QVERIFY2(files().isEmpty(), qPrintable(files().join(u' ')));
        QCOMPARE(m_cache->entryCount(), 0);
        // Nothing was kept: the next page asks again, and a good answer is kept.
        m_cache->setLimits(PreviewCache::kMaxEntries, PreviewCache::kMaxBytes);
        m_server.enqueue(u"/media/bad.webm"_s, clip("fine"));
        const auto path = fetch(u"bad.webm"_s);
        QVERIFY(path);
        QCOMPARE(readAll(*path), QByteArray("fine"));
        QCOMPARE(gets(u"bad.webm"_s), 2);
    }

    void onlyServerAddressesAreDownloaded_data() {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("local file") << QUrl::fromLocalFile(u"/tmp/clip.webm"_s);
        QTest::newRow("no host") << QUrl(u"http:///clip.webm"_s);
        QTest::newRow("other scheme") << QUrl(u"ftp://example.org/clip.webm"_s);
    }
    void onlyServerAddressesAreDownloaded() {
        QFETCH(QUrl, address);
        QVERIFY(!PreviewCache::isCachable(address));
        auto f = start(m_cache.get(), address);
        QVERIFY(waitUntil([&] { return f->done; }));
        QVERIFY(!f->path);
        QCOMPARE(m_cache->downloadCount(), 0);
    }

    void leastRecentlyUsedGoesFirstButNeverOneAPagePlays() {
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
            m_server.always(u"/media/"_s + name, clip(name.toUtf8().repeated(1000)));
        m_cache->setLimits(2, PreviewCache::kMaxBytes);
        const auto a = fetch(u"a"_s);
        m_cache->hold(url(u"a"_s)); // a page plays a
        const auto b = fetch(u"b"_s);
        QVERIFY(a && b);
        // c passes the bound: b, newer than a but played by no page, goes.
        const auto c = fetch(u"c"_s);
        QVERIFY(c);
        QVERIFY(QFile::exists(*a));
        QVERIFY(!QFile::exists(*b));
        QVERIFY(QFile::exists(*c));
        QCOMPARE(m_cache->entryCount(), 2);
        // The page closes: a is now the oldest unplayed one and goes when d comes.
        m_cache->release(url(u"a"_s));
        const auto d = fetch(u"d"_s);
        QVERIFY(!QFile::exists(*a));
        QVERIFY(QFile::exists(*c) && QFile::exists(*d));
        // b is downloaded again when asked again.
        QVERIFY(fetch(u"b"_s));
        QCOMPARE(gets(u"b"_s), 2);
        QCOMPARE(gets(u"c"_s), 1);
    }

    void byteBoundCountsToo() {
        m_server.always(u"/media/big1"_s, clip(QByteArray(6000, '1')));
        m_server.always(u"/media/big2"_s, clip(QByteArray(6000, '2')));
        m_cache->setLimits(10, 10000);
        const auto one = fetch(u"big1"_s);
        const auto two = fetch(u"big2"_s);
        QVERIFY(one && two);
        QVERIFY(!QFile::exists(*one));
        QVERIFY(QFile::exists(*two));
        QVERIFY(m_cache->bytes() <= 10000);
    }

    void filesGoWhenTheCacheEnds() {
        m_server.always(u"/media/a"_s, clip("aaaa"));
        const auto path = fetch(u"a"_s);
        QVERIFY(path && QFile::exists(*path));
        const QString folder = QFileInfo(*path).absolutePath();
        m_cache->clear();
        QVERIFY(!QFile::exists(*path));
        QCOMPARE(m_cache->entryCount(), 0);
        QVERIFY(fetch(u"a"_s));
        m_cache.reset();
        QVERIFY(!QDir(folder).exists());
    }

    // What a killed run left behind goes when the next cache starts; a running one's stays.
    void foldersOfEndedRunsGoAtStart() {
        const QDir base(m_base->path());
        QVERIFY(base.mkpath(u"previews-dead/x"_s));
        QFile lockFile(base.filePath(u"previews-dead/lock"_s));
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        // pid, application name, host name: a process that cannot be running.
        lockFile.write("2147483600\nlorvans\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lockFile.close();
        QVERIFY(base.mkpath(u"previews-alive"_s));
        QLockFile alive(base.filePath(u"previews-alive/lock"_s));
        QVERIFY(alive.tryLock(0));
        // Without a lock and just made: perhaps another run's, about to lock it.
        QVERIFY(base.mkpath(u"previews-young"_s));

        m_cache = std::make_unique<PreviewCache>(m_base->path());
        QVERIFY(!base.exists(u"previews-dead"_s));
        QVERIFY(base.exists(u"previews-alive"_s));
        QVERIFY(base.exists(u"previews-young"_s));
        m_server.always(u"/media/a"_s, clip("aaaa"));
        QVERIFY(fetch(u"a"_s));
    }

    void aDownloadUnderWayWhenClearedEndsWithNothing() {
        ScriptedAnswer slow = clip("late");
        slow.held = true;
        m_server.always(u"/media/slow"_s, slow);
        auto f = start(m_cache.get(), url(u"slow"_s));
        QVERIFY(waitUntil([&] { return gets(u"slow"_s) == 1; }));
        m_cache->clear();
        QVERIFY(waitUntil([&] { return f->done; }));
        QVERIFY(!f->path);
        QVERIFY(files().isEmpty());
    }
};

LORVANS_TEST_MAIN(PreviewCacheTest)
#include "tst_previewcache.moc"
