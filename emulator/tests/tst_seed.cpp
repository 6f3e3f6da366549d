// The demo set: what it holds, that seeding twice changes nothing, and that its media play.
#include "database.h"
#include "demoseed.h"
#include "testserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The lock is held until the value has been read, and it goes when the function returns. The
// statement must yield a row, as COUNT(*) does even for an empty table, because the result of
// next() is not looked at. No caller here holds the lock when it calls this.
std::int64_t count(Database &db, const char *sql) {
    auto lock = db.lock();
    auto row = db.prepare(sql);
    row.next();
    return row.integer(0);
}

// ffprobe's view of the first video stream: codec, width, height, and the container's duration.
QStringList probe(const QString &file) {
    // With nokey=1 and noprint_wrappers=1 ffprobe prints bare values, one to a line, so the
    // callers read them by position: codec, width, height, then duration. A preview gives
    // something like vp9, 320, 180, 2.5.
    QProcess process;
    process.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                 u"stream=codec_name,width,height:format=duration"_s, u"-of"_s,
                                 u"default=noprint_wrappers=1:nokey=1"_s, file});
    // A timeout, a program that did not start and a non-zero exit all give an empty list. The
    // callers check the list's size before they index it, so a failed probe shows up as a failed
    // test and not as a bad access.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The defaulted comparison goes element by element, so it depends on snapshot() filling both lists
// in a fixed order: tables as they are listed, files by name.
struct Snapshot {
    QList<std::int64_t> counts;
    QStringList files; // name and modification time of every media file

    bool operator==(const Snapshot &) const = default;
};

} // namespace

// One server on the shared seeded folder serves most of the tests. A test that alters the data
// works on a copy of that folder or on a fresh one, so that the shared set stays as the others
// expect it.
class TstSeed : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(seededDataDir());
        QVERIFY(m_server->start());
    }

    void holdsTheDemoSet() {
        Database &db = m_server->emulator().database();
        QVERIFY(DemoSeed::isSeeded(db));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ways"), std::int64_t(DemoSeed::kWays));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM users WHERE username IN ('demo', 'anna', 'ivan')"),
                 std::int64_t(3));
        // Every way carries the tag kinds the tiles and the way page show.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ways w WHERE (SELECT COUNT(DISTINCT kind) FROM way_tags t "
                           "WHERE t.way_id = w.id AND kind IN (0, 1, 2, 3, 4, 5, 7, 8)) = 8"),
                 std::int64_t(DemoSeed::kWays));
        // Rows may share a file, so it is the distinct names that are compared with the constants,
        // here and for the posters below.
        QCOMPARE(count(db, "SELECT COUNT(DISTINCT file) FROM previews"), std::int64_t(DemoSeed::kPreviews));
        QCOMPARE(count(db, "SELECT COUNT(DISTINCT poster_500) FROM ways"), std::int64_t(DemoSeed::kPosters));
        // Both sale states and both kinds of content are present for the client to show.
        QVERIFY(count(db, "SELECT COUNT(*) FROM ways WHERE payment_status = 1") > 0);
        QVERIFY(count(db, "SELECT COUNT(*) FROM ways WHERE payment_status <> 1") > 0);
        // A way without a preview has to exist too, since extraWaysAreAddedOnce() compares copies
        // of both sorts.
        QVERIFY(count(db, "SELECT COUNT(*) FROM ways WHERE id NOT IN (SELECT way_id FROM previews)") > 0);
        QVERIFY(count(db, "SELECT COUNT(*) FROM raw_files") > 0);
        // Recorded before published, in Russia.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ways WHERE date_record > published_at"), std::int64_t(0));
        // The query counts the ways outside the box and expects none. BETWEEN includes both ends,
        // so latitude 41 or longitude 180 still passes.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ways WHERE geo_lat NOT BETWEEN 41 AND 82 "
                           "OR geo_lng NOT BETWEEN 19 AND 180"),
                 std::int64_t(0));
    }

    void seedingAgainChangesNothing() {
        // Taken through the first server, which keeps running while the second emulator starts on
        // the same folder. Both snapshots are read the same way, so a difference can only come
        // from what happened in between.
        Snapshot before = snapshot();
        QVERIFY(!before.files.isEmpty());
        // The seeder would fail with this ffmpeg, so passing shows it did not even try.
        Options options;
        options.dataDir = seededDataDir();
        options.seed = u"demo"_s;
        options.ffmpeg = u"/nonexistent/ffmpeg"_s;
        Emulator second(options);
        QString error;
        QVERIFY2(second.start(&error), qPrintable(error));
        // Stopped before the second snapshot, so that the comparison sees all that this emulator
        // did to the folder.
        second.stop();
        QCOMPARE(snapshot(), before);
    }

    void failedSeedingLeavesFolderUnseeded() {
        // Not started yet: at first it only provides an empty data folder. It is started on that
        // folder after the failed attempt, to look at what was left behind.
        TestServer fresh;
        Options options;
        options.dataDir = fresh.dataDir();
        options.seed = u"demo"_s;
        options.ffmpeg = u"/nonexistent/ffmpeg"_s;
        {
            // The inner block destroys this emulator before the server opens the same folder. The
            // error has to name the ffmpeg path, which shows that seeding was really tried and
            // failed for that reason.
            Emulator emulator(options);
            QString error;
            QVERIFY(!emulator.start(&error));
            QVERIFY2(error.contains(u"/nonexistent/ffmpeg"_s), qPrintable(error));
        }
        QVERIFY(fresh.start());
        QVERIFY(!DemoSeed::isSeeded(fresh.emulator().database()));
        QCOMPARE(count(fresh.emulator().database(), "SELECT COUNT(*) FROM ways"), std::int64_t(0));
    }

    // A folder seeded before the public profiles existed gets them on its next start, without
    // being seeded again.
    void olderSetGetsLaterAdditions() {
        // A copy, because the test rewrites rows and deletes files to make the folder look older.
        QTemporaryDir folder;
        QVERIFY(copySeededDataDir(folder.path()));
        {
            TestServer older(folder.path());
            QVERIFY(older.start());
            Database &db = older.emulator().database();
            // Declared after the server, so it is released before the server is destroyed at the
            // end of the block. The folder is then free for the emulator started below.
            auto lock = db.lock();
            // The recorded size becomes 4096 * 1048576 = 4294967296 bytes, far over the 2 MiB that
            // checkRawContents() accepts. The check at the end can therefore pass only if the
            // start has corrected the sizes as well as written the files.
            db.exec("DELETE FROM meta WHERE key = 'seed_revision'; "
                    "UPDATE users SET about = NULL, site = NULL, public_email = NULL; "
                    "UPDATE raw_files SET size = 4096 * 1048576");
        }
        // Before raw files had content.
        QVERIFY(QDir(folder.path() + u"/media/raw"_s).removeRecursively());
        Options options;
        options.dataDir = folder.path();
        options.seed = u"demo"_s;
        // The additions have to be made without ffmpeg, so a start that tried to encode the media
        // again would fail here.
        options.ffmpeg = u"/nonexistent/ffmpeg"_s;
        Emulator emulator(options);
        QString error;
        QVERIFY2(emulator.start(&error), qPrintable(error));
        Database &db = emulator.database();
        // Two accounts get all three profile fields back, while the next check wants ivan still
        // without a text about himself. An update that filled every user alike would fail one of
        // the two.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM users WHERE site IS NOT NULL AND public_email IS NOT NULL "
                           "AND about IS NOT NULL"),
                 std::int64_t(2));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM users WHERE username = 'ivan' AND about IS NULL"),
                 std::int64_t(1));
        QCOMPARE(count(db, "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'seed_revision'"),
                 std::int64_t(DemoSeed::kRevision));
        // Still the plain number of ways, so the additions did not insert the set a second time.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ways"), std::int64_t(DemoSeed::kWays));
        checkRawContents(db, folder.path());
        emulator.stop();
    }

    // Every raw file of the set has real content of its recorded size; each file differs.
    void rawFilesHaveContent() {
        Database &db = m_server->emulator().database();
        // checkRawContents() passes on an empty table, since it then compares zero digests with
        // zero files. This lower bound keeps the test from passing with nothing checked.
        QVERIFY(count(db, "SELECT COUNT(*) FROM raw_files") >= 20);
        checkRawContents(db, seededDataDir());
    }

    // Copies of the demo ways for lists at scale: added once, older than the set, each with
    // poster files of its own and the tags and preview of the way it copies; no ffmpeg needed.
    void extraWaysAreAddedOnce() {
        QTemporaryDir folder;
        QVERIFY(copySeededDataDir(folder.path()));
        // Each call is one full run on the same folder: start, check, stop. What one call adds is
        // therefore what the next call finds. A failing check inside the lambda leaves only the
        // lambda, but Qt Test still marks the test as failed.
        const auto startWith = [&](int extraWays, auto &&check) {
            Options options;
            options.dataDir = folder.path();
            options.seed = u"demo"_s;
            options.extraWays = extraWays;
            options.ffmpeg = u"/nonexistent/ffmpeg"_s;
            Emulator emulator(options);
            QString error;
            QVERIFY2(emulator.start(&error), qPrintable(error));
            check(emulator.database());
            emulator.stop();
        };
        const QDir posters(folder.path() + u"/media/posters"_s);
        // The set has ids 1 to 36 and the copies follow from 37. The preview query below maps a
        // copy to its source with (id - 37) % 36 + 1: id 37 gives 1, id 72 gives 36, and id 73
        // starts again at 1, so 40 copies go round the set once and take its first four ways
        // twice.
        startWith(40, [&](Database &db) {
            QCOMPARE(count(db, "SELECT COUNT(*) FROM ways"), std::int64_t(DemoSeed::kWays + 40));
            QCOMPARE(count(db, "SELECT COUNT(DISTINCT poster_500) FROM ways"),
                     std::int64_t(DemoSeed::kPosters + 40));
            QCOMPARE(count(db, "SELECT COUNT(DISTINCT poster_32) FROM ways"),
                     std::int64_t(DemoSeed::kPosters + 40));
            // The demo set stays the first pages of the feed.
            QCOMPARE(count(db,
                           "SELECT COUNT(*) FROM (SELECT id FROM ways ORDER BY published_at DESC, id DESC "
                           "LIMIT 36) WHERE id > 36"),
                     std::int64_t(0));
            // The subquery counts the distinct kinds out of a list of eight, so it reaches 8 only
            // when each of them is present. Several tags of one kind count once. The copies have
            // to meet this as the set does.
            QCOMPARE(count(db,
                           "SELECT COUNT(*) FROM ways w WHERE (SELECT COUNT(DISTINCT kind) FROM way_tags t "
                           "WHERE t.way_id = w.id AND kind IN (0, 1, 2, 3, 4, 5, 7, 8)) = 8"),
                     std::int64_t(DemoSeed::kWays + 40));
            // A copy has a preview exactly when the way it copies has one.
            QCOMPARE(count(db, "SELECT COUNT(*) FROM ways c JOIN ways s ON s.id = (c.id - 37) % 36 + 1 "
                               "WHERE c.id > 36 AND (c.id IN (SELECT way_id FROM previews)) <> "
                               "(s.id IN (SELECT way_id FROM previews))"),
                     std::int64_t(0));
            QCOMPARE(count(db, "SELECT COUNT(*) FROM ways WHERE id > 36 AND poster_500 NOT LIKE "
                               "'posters/extra-%-500.webp'"),
                     std::int64_t(0));
        });
        // Read from disk after the emulator has stopped. The prefix leaves out the posters of the
        // set itself, so each size must show exactly one file per copy.
        for (const char *size : {"500", "250", "32"})
            QCOMPARE(
                posters.entryList({u"extra-*-"_s + QLatin1String(size) + u".webp"_s}, QDir::Files).size(),
                40);
        // The same number again adds nothing; a larger one adds only the difference.
        startWith(40, [](Database &db) {
            QCOMPARE(count(db, "SELECT COUNT(*) FROM ways"), std::int64_t(DemoSeed::kWays + 40));
        });
        // Going from 40 to 50 must add ten ways, not fifty. The distinct uuid count shows that the
        // ten later copies do not reuse an identifier given in the earlier run.
        startWith(50, [](Database &db) {
            QCOMPARE(count(db, "SELECT COUNT(*) FROM ways"), std::int64_t(DemoSeed::kWays + 50));
            QCOMPARE(count(db, "SELECT COUNT(DISTINCT uuid) FROM ways"), std::int64_t(DemoSeed::kWays + 50));
        });
    }

    void previewsArePlayableVp9() {
        const QDir previews(seededDataDir() + u"/media/previews"_s);
        const QStringList files = previews.entryList({u"*.webm"_s}, QDir::Files);
        QCOMPARE(files.size(), DemoSeed::kPreviews);
        for (const QString &name : files) {
            const QStringList facts = probe(previews.filePath(name));
            // All four values are read below, so the size is checked before any of them is
            // indexed.
            QCOMPARE(facts.size(), 4);
            QCOMPARE(facts[0], u"vp9"_s);
            QCOMPARE(facts[1], u"320"_s);
            QCOMPARE(facts[2], u"180"_s);
            const double seconds = facts[3].toDouble();
            QVERIFY2(seconds >= 2.0 && seconds <= 3.0, qPrintable(facts[3]));
            QVERIFY(QFileInfo(previews.filePath(name)).size() < 400 * 1024);
        }
    }

    void postersAreWebpInThreeSizes_data() {
        // The suffix is a label and not the width: "500" stands for 640x360 and "250" for 320x180.
        // Only in "32" does it match the height, with 56 pixels as the width.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("500") << u"500"_s << u"640"_s << u"360"_s;
        QTest::newRow("250") << u"250"_s << u"320"_s << u"180"_s;
        QTest::newRow("32") << u"32"_s << u"56"_s << u"32"_s;
    }

    void postersAreWebpInThreeSizes() {
        QFETCH(QString, suffix);
        QFETCH(QString, width);
        QFETCH(QString, height);
        const QDir posters(seededDataDir() + u"/media/posters"_s);
        const QStringList files = posters.entryList({u"*-"_s + suffix + u".webp"_s}, QDir::Files);
        QCOMPARE(files.size(), DemoSeed::kPosters);
        for (const QString &name : files) {
            const QStringList facts = probe(posters.filePath(name));
            // Three values are enough here: the duration is not read for a still image, so its
            // absence does not matter.
            QVERIFY2(facts.size() >= 3, qPrintable(name));
            QCOMPARE(facts[0], u"webp"_s);
            QCOMPARE(facts[1], width);
            QCOMPARE(facts[2], height);
        }
    }

    void demoAccountsSignIn_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("verified");
        QTest::newRow("demo") << u"demo"_s << u"demo123"_s << true;
        QTest::newRow("anna") << u"anna"_s << u"anna123"_s << true;
        QTest::newRow("ivan, e-mail not confirmed") << u"ivan"_s << u"ivan123"_s << false;
    }

    void demoAccountsSignIn() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, verified);
        const Http http = m_server->http();
        const Answer login =
            http.post("/api/user/login", {{u"username"_s, username}, {u"password"_s, password}});
        // Signing in works for ivan as well. The unconfirmed e-mail shows only in the verify_email
        // field of the feed answer, which must be a JSON boolean and not a text or a number.
        QCOMPARE(login.status, 200);
        const Answer feed =
            http.get("/api/way/all", Http::token(login.json.value(u"auth_token"_s).toString()));
        QCOMPARE(feed.json.value(u"verify_email"_s), QJsonValue(verified));
    }

private:
    static void checkRawContents(Database &db, const QString &folder) {
        // Held for the whole loop, because the rows are read from the open statement while the
        // files are being compared.
        auto lock = db.lock();
        auto rows = db.prepare("SELECT uuid, size, local_link FROM raw_files ORDER BY id");
        QSet<QByteArray> digests;
        int files = 0;
        while (rows.next()) {
            // The file on disk is named by the uuid alone. The local link is used only to tell
            // which files should be GPX tracks.
            QFile file(folder + u"/media/raw/"_s + rows.text(0));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray content = file.readAll();
            QCOMPARE(std::int64_t(content.size()), rows.integer(1));
            // From 102400 to 2097152 bytes, both ends included.
            QVERIFY2(content.size() >= 100 * 1024 && content.size() <= 2 * 1024 * 1024,
                     qPrintable(QString::number(content.size())));
            if (rows.text(2).endsWith(u".gpx"_s)) {
                QVERIFY(content.startsWith("<?xml"));
                QVERIFY(content.contains("<trkpt lat=\""));
                QVERIFY(content.endsWith("</gpx>\n"));
            }
            digests.insert(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
            ++files;
        }
        // A set keeps equal digests once, so the two numbers agree only when no two files have the
        // same content.
        QCOMPARE(digests.size(), files);
    }

    Snapshot snapshot() {
        Snapshot result;
        Database &db = m_server->emulator().database();
        // Row counts show added or removed rows. The modification times gathered below also show a
        // media file that was written again under the same name.
        for (const char *table : {"users", "ways", "way_tags", "previews", "raw_files", "projects",
                                  "project_ways", "cart_items", "purchases", "orders", "meta"})
            result.counts << count(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
        const QDir media(seededDataDir() + u"/media"_s);
        for (const char *folder : {"posters", "previews", "raw"}) {
            const QDir dir(media.filePath(QString::fromLatin1(folder)));
            for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name))
                result.files << file.fileName() + u' ' + file.lastModified().toString(Qt::ISODateWithMs);
        }
        return result;
    }

    // A pointer, because the server is created in initTestCase(), when the seeded folder is asked
    // for.
    std::unique_ptr<TestServer> m_server;
};

// Static, so the same name can be used in the other test files without a clash when they are
// linked together.
static TestRegistration registerTest("seed", [] { return new TstSeed; });

#include "tst_seed.moc"
