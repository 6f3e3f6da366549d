// The upload queue against the emulator with the real ffmpeg, signed in as the demo user:
// a clip's converted preview and poster arrive byte for byte and the way then leads the
// feed; jobs run in turn; refused, dropped and stalled chunks are sent again and the file
// still arrives whole; too many refusals, a vanished file and a cancel end their job and
// the next one runs.

#include "ApiFixture.h"
#include "Emulator.h"
#include "TestMain.h"
#include "WayForm.h"
#include "api/ChunkTransfer.h"
#include "generated/S.h"
#include "pages/upload/PostProvider.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kE2eUpload = u"/api/way/upload/"_s;
constexpr qint64 kE2eMiB = 1024 * 1024;

QByteArray e2eSha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray e2eFileSha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

bool e2eWrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PNG signature and patterned bytes: the emulator takes it as an image preview; chunks
// of it differ from one another.
QByteArray e2ePng(qint64 size) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.reserve(size);
    for (qint64 i = bytes.size(); i < size; ++i)
        bytes.append(char((i * 131 + i / 4099) & 0xff));
    return bytes;
}

bool e2eMakeClip(const QString &path) {
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                  u"testsrc=size=64x48:rate=10:duration=2"_s, u"-pix_fmt"_s, u"yuv420p"_s, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A fault for the next `count` chunks of previews and posters.
QJsonObject e2eChunkFault(const QJsonObject &what, int count) {
    QJsonObject fault = what;
    fault.insert(u"path_prefix"_s, kE2eUpload);
    fault.insert(u"method"_s, u"PATCH"_s);
    fault.insert(u"count"_s, count);
    return fault;
}

QByteArray e2eFetch(const QUrl &url, int *status) {
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    TestSupport::waitUntil([&] { return reply->isFinished(); }, 20000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

} // namespace

class PostQueueEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(!QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty());
        QString error;
        QVERIFY2(m_emulator.start(&error), qPrintable(error));
        m_token = m_emulator.signIn(u"demo"_s, u"demo123"_s);
        QVERIFY(!m_token.isEmpty());
        m_clip = m_files.filePath(u"drive one.mp4"_s);
        QVERIFY(e2eMakeClip(m_clip));
    }
    void init() {
        TestSupport::installRecordingStore({{u"token"_s, m_token}});
        m_emulator.clearFaults();
        m_emulator.clearRequests();
        m_work = std::make_unique<QTemporaryDir>();
        m_provider = std::make_unique<PostProvider>();
        setTimeout(std::chrono::milliseconds(30000));
        m_notices.clear();
        connect(m_provider.get(), &ScreenState::notice, this,
                [this](const Notice &n) { m_notices.append(n.text); });
        m_hooked.clear();
        m_onChunk = nullptr;
        // Every transfer the queue makes reports its accepted chunks to m_onChunk; a
        // chunk's signal comes before the next chunk is read, so what the hook does
        // (a fault, a deleted file) meets the next chunk for certain.
        connect(m_provider.get(), &PostProvider::changed, this, [this] {
            for (ChunkTransfer *transfer : m_provider->findChildren<ChunkTransfer *>()) {
                if (m_hooked.contains(transfer))
                    continue;
                m_hooked.insert(transfer);
                connect(transfer, &ChunkTransfer::chunkAccepted, this, [this](int index, int chunks) {
                    if (m_onChunk)
                        m_onChunk(index, chunks);
                });
            }
        });
    }
    void cleanup() {
        m_provider.reset();
        m_emulator.clearFaults();
    }

    // A clip and two raw files as the demo user: the emulator holds the very preview and
    // poster the media tools made, registers the raw files, and the way leads the feed
    // with its poster served.
    void clipArrivesByteIdentical() {
        const QString raw1 = writeFile(u"raw one.mov"_s, "raw-bytes-1");
        const QString raw2 = writeFile(u"raw two.MOV"_s, "raw-bytes-two");
        // The working files go with the job; their hashes are taken as it ends.
        QHash<QString, QByteArray> made;
        connect(m_provider.get(), &PostProvider::jobEnded, this, [&] {
            for (const QFileInfo &file : QDir(workFolder()).entryInfoList({u"*.mp4"_s, u"*.webp"_s}))
                made.insert(file.suffix(), e2eFileSha256(file.filePath()));
        });
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(m_clip, {raw1, raw2}, TestSupport::wayForm(u"Тверская, e2e clip"_s),
                                     TestSupport::wayFormOrder());
        QVERIFY(TestSupport::waitUntil([&] { return !ended.isEmpty(); }, 90000));
        QVERIFY2(ended.first().at(1).toBool(), qPrintable(m_notices.join(u" | "_s)));
        QCOMPARE(made.size(), 2);
        QVERIFY(workFilesGoneSoon());

        const QString way = createdWay();
        QVERIFY(!way.isEmpty());
        const QJsonArray uploads = uploadsOf(way);
        QHash<QString, QJsonObject> byKind;
        for (const QJsonValue &u : uploads)
            byKind.insert(u[u"kind"_s].toString(), u.toObject());
        QCOMPARE(byKind.size(), 2);
        const QJsonObject preview = byKind.value(u"preview"_s);
        const QJsonObject poster = byKind.value(u"poster"_s);
        QVERIFY(preview[u"completed"_s].toBool() && poster[u"completed"_s].toBool());
        QCOMPARE(preview[u"sha256"_s].toString().toLatin1(), made.value(u"mp4"_s));
        QCOMPARE(poster[u"sha256"_s].toString().toLatin1(), made.value(u"webp"_s));
        // What the emulator serves is what it stored.
        int status = 0;
        const QByteArray served = e2eFetch(mediaUrl(preview[u"file"_s].toString()), &status);
        QVERIFY2(status == 200, qPrintable(preview[u"file"_s].toString()));
        QCOMPARE(e2eSha256(served), made.value(u"mp4"_s));

        // The raw files are registered with their names and sizes, their contents to come.
        const QJsonArray waiting =
            m_emulator.call("GET", u"/api/way/raw-upload-list/"_s, {}, m_token).body[u"data"_s].toArray();
        QJsonArray raws;
        for (const QJsonValue &w : waiting)
            if (w[u"uuid"_s].toString() == way)
                raws = w[u"raw"_s].toArray();
        QCOMPARE(raws.size(), 2);
        QSet<QString> links;
        for (const QJsonValue &r : raws) {
            links.insert(r[u"local_link"_s].toString());
            QVERIFY(r[u"file"_s].isNull());
        }
        QCOMPARE(links, (QSet<QString>{raw1, raw2}));

        // Published: the way leads the feed, and its poster is the uploaded one.
        const QJsonArray feed =
            m_emulator.call("GET", u"/api/way/all?page=1&type=-1"_s, {}, m_token).body[u"data"_s].toArray();
        QVERIFY(!feed.isEmpty());
        QCOMPARE(feed.first()[u"uuid"_s].toString(), way);
        const QString posterUrl = feed.first()[u"poster"_s][u"poster_500"_s].toString();
        QVERIFY(!posterUrl.isEmpty());
        QCOMPARE(e2eSha256(e2eFetch(mediaUrl(posterUrl), &status)), made.value(u"webp"_s));
        QCOMPARE(status, 200);
    }

    // Two jobs queued together: the second creates its way only after the first completed
    // its file; both files arrive.
    void jobsRunInTurn() {
        const QString first = writeFile(u"first.png"_s, e2ePng(kE2eMiB + 7));
        const QString second = writeFile(u"second.png"_s, e2ePng(2 * kE2eMiB + 3).replace(9, 1, "x"));
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const int a = m_provider->uploadNewContent(first, {}, TestSupport::wayForm(u"Turn one"_s),
                                                   TestSupport::wayFormOrder());
        const int b = m_provider->uploadNewContent(second, {}, TestSupport::wayForm(u"Turn two"_s),
                                                   TestSupport::wayFormOrder());
        QCOMPARE(m_provider->progress().size(), 2);
        QVERIFY(TestSupport::waitUntil([&] { return ended.size() == 2; }, 60000));
        QCOMPARE(ended.at(0).at(0).toInt(), a);
        QCOMPARE(ended.at(1).at(0).toInt(), b);
        QVERIFY(ended.at(0).at(1).toBool() && ended.at(1).at(1).toBool());

        QStringList steps;
        for (const TestSupport::JournalEntry &r : m_emulator.requests(u"/api/way/"_s))
            if (r.path == u"/api/way/add" || r.method == u"PUT")
                steps.append(r.method + u" "_s + r.path);
        QCOMPARE(steps, (QStringList{u"POST /api/way/add"_s, u"PUT /api/way/upload/"_s,
                                     u"POST /api/way/add"_s, u"PUT /api/way/upload/"_s}));
        const QStringList ways = createdWays();
        QCOMPARE(ways.size(), 2);
        QCOMPARE(storedSha256(ways.at(0)), e2eFileSha256(first));
        QCOMPARE(storedSha256(ways.at(1)), e2eFileSha256(second));
    }

    // After the first chunk of three went in, the second meets a fault: it is sent again
    // and the file arrives whole.
    void faultMidTransferIsRetried_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("refused twice") << QJsonObject{{u"refuse_chunk"_s, true}} << 2 << 30000;
        QTest::newRow("server busy") << QJsonObject{{u"status"_s, 503}, {u"body"_s, QJsonObject{}}} << 1
                                     << 30000;
        QTest::newRow("connection dropped") << QJsonObject{{u"drop"_s, true}} << 1 << 30000;
        QTest::newRow("stored, answer lost")
            << QJsonObject{{u"drop"_s, true}, {u"after"_s, true}} << 1 << 30000;
        // Past the request's time-out: the client gives up on the answer and sends again.
        QTest::newRow("answer stalled")
            << QJsonObject{{u"delay_ms"_s, 8000}, {u"after"_s, true}} << 1 << 2000;
    }
    void faultMidTransferIsRetried() {
        QFETCH(QJsonObject, fault);
        QFETCH(int, count);
        QFETCH(int, timeoutMs);
        setTimeout(std::chrono::milliseconds(timeoutMs));
        const QString path =
            writeFile(u"three chunks.png"_s, e2ePng(2 * ChunkTransfer::kPreviewChunkSize + 1000));
        const QJsonObject planned = e2eChunkFault(fault, count);
        m_onChunk = [&](int index, int) {
            if (index == 0)
                m_emulator.call("POST", u"/__emulator/faults"_s, planned);
        };
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(path, {}, TestSupport::wayForm(u"Faults"_s),
                                     TestSupport::wayFormOrder());
        QVERIFY(TestSupport::waitUntil([&] { return !ended.isEmpty(); }, 60000));
        QVERIFY2(ended.first().at(1).toBool(), qPrintable(m_notices.join(u" | "_s)));
        // The second chunk went out once more per fault, the others once.
        const QList<int> numbers = chunkNumbersSent();
        QCOMPARE(numbers.count(0), 1);
        QCOMPARE(numbers.count(1), 1 + count);
        QCOMPARE(numbers.count(2), 1);
        QCOMPARE(storedSha256(createdWay()), e2eFileSha256(path));
        QVERIFY(faultsLeft().isEmpty());
    }

    // A chunk is sent again at most five times: five refusals still let it in, a sixth
    // ends the job with the server's text, and the next job runs.
    void refusalsUpToTheLimit_data() {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("five: the fifth re-send goes in") << 5 << true;
        QTest::newRow("six: the job ends") << 6 << false;
    }
    void refusalsUpToTheLimit() {
        QFETCH(int, refusals);
        QFETCH(bool, arrives);
        const QString refused = writeFile(u"refused.png"_s, e2ePng(kE2eMiB));
        const QString next = writeFile(u"next.png"_s, e2ePng(kE2eMiB + 1));
        m_emulator.call("POST", u"/__emulator/faults"_s,
                        e2eChunkFault(QJsonObject{{u"refuse_chunk"_s, true}}, refusals));
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(refused, {}, TestSupport::wayForm(u"Refused"_s),
                                     TestSupport::wayFormOrder());
        m_provider->uploadNewContent(next, {}, TestSupport::wayForm(u"Next"_s), TestSupport::wayFormOrder());
        QVERIFY(TestSupport::waitUntil([&] { return ended.size() == 2; }, 60000));
        QCOMPARE(ended.at(0).at(1).toBool(), arrives);
        QVERIFY(ended.at(1).at(1).toBool());
        const QString text =
            S::current()->chunk_refused_retry(u"The chunk was refused by a scripted fault."_s);
        QCOMPARE(m_notices.count(text), refusals);
        QCOMPARE(chunkNumbersSent().count(0), arrives ? refusals + 1 + 1 : refusals + 1);
        const QStringList ways = createdWays();
        QCOMPARE(ways.size(), 2);
        QCOMPARE(storedSha256(ways.at(0)), arrives ? e2eFileSha256(refused) : QByteArray());
        QCOMPARE(storedSha256(ways.at(1)), e2eFileSha256(next));
    }

    // The source file vanishes between two chunks: the job ends with a text naming it and
    // sends nothing more of it; the next job runs.
    void vanishedFileEndsItsJob() {
        const QString path =
            writeFile(u"vanishing file.png"_s, e2ePng(ChunkTransfer::kPreviewChunkSize + 10));
        const QString next = writeFile(u"after it.png"_s, e2ePng(kE2eMiB));
        m_onChunk = [&](int index, int) {
            if (index == 0)
                QFile::remove(path);
        };
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(path, {}, TestSupport::wayForm(u"Vanishing"_s),
                                     TestSupport::wayFormOrder());
        m_provider->uploadNewContent(next, {}, TestSupport::wayForm(u"After"_s), TestSupport::wayFormOrder());
        QVERIFY(TestSupport::waitUntil([&] { return ended.size() == 2; }, 60000));
        QVERIFY(!ended.at(0).at(1).toBool());
        QVERIFY(ended.at(1).at(1).toBool());
        QVERIFY2(m_notices.contains(S::current()->upload_file_gone(path)),
                 qPrintable(m_notices.join(u" | "_s)));
        const QStringList ways = createdWays();
        QCOMPARE(ways.size(), 2);
        QVERIFY(storedSha256(ways.at(0)).isEmpty());
        QCOMPARE(storedSha256(ways.at(1)), e2eFileSha256(next));
    }

    // Cancelled while its converted preview is on the wire: the job ends at once, its
    // working files are gone, nothing completes, and the next job runs.
    void cancelMidTransfer() {
        const QString next = writeFile(u"after cancel.png"_s, e2ePng(kE2eMiB));
        // The preview's chunk is held at the emulator, so the cancel finds it in flight.
        m_emulator.call("POST", u"/__emulator/faults"_s,
                        e2eChunkFault(QJsonObject{{u"delay_ms"_s, 3000}}, 1));
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const int id = m_provider->uploadNewContent(m_clip, {}, TestSupport::wayForm(u"Cancelled"_s),
                                                    TestSupport::wayFormOrder());
        m_provider->uploadNewContent(next, {}, TestSupport::wayForm(u"After cancel"_s),
                                     TestSupport::wayFormOrder());
        QVERIFY(TestSupport::waitUntil(
            [&] { return !m_provider->progress().isEmpty() && m_provider->progress().first().total > 0; },
            60000));
        QVERIFY(m_emulator.waitForRequests(kE2eUpload, 2, 20000)); // create and the chunk
        QVERIFY(!workFilesGone());
        m_provider->cancel(id);
        QVERIFY(TestSupport::waitUntil([&] { return !ended.isEmpty(); }, 10000));
        QCOMPARE(ended.first().at(0).toInt(), id);
        QVERIFY(!ended.first().at(1).toBool());
        QVERIFY(workFilesGoneSoon());
        QVERIFY(TestSupport::waitUntil([&] { return ended.size() == 2; }, 60000));
        QVERIFY(ended.at(1).at(1).toBool());
        const QStringList ways = createdWays();
        QCOMPARE(ways.size(), 2);
        for (const QJsonValue &u : uploadsOf(ways.at(0)))
            QVERIFY(!u[u"completed"_s].toBool());
        // Nothing was completed or sent for the poster after the cancel.
        QStringList kinds;
        for (const TestSupport::JournalEntry &r : m_emulator.requests(kE2eUpload))
            if (r.method == u"POST")
                kinds.append(r.json[u"select_content"_s].toString());
        QCOMPARE(kinds, (QStringList{u"preview"_s, u"preview"_s}));
    }

private:
    void setTimeout(std::chrono::milliseconds timeout) {
        m_provider->setOptions(
            {std::chrono::milliseconds(1), std::chrono::milliseconds(5), timeout, workFolder()});
    }
    QString workFolder() const { return m_work->path() + u"/work/"_s; }
    bool workFilesGone() const {
        return QDir(workFolder()).entryList({u"*.mp4"_s, u"*.webp"_s}, QDir::Files).isEmpty();
    }
    // The ended job's runner removes them as the job object goes (deleteLater).
    bool workFilesGoneSoon() const {
        return TestSupport::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return workFilesGone();
            },
            10000);
    }
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = m_work->filePath(name);
        return e2eWrite(path, bytes) ? path : QString();
    }
    // Feed tiles carry full addresses, the upload list the file's place under media/.
    QUrl mediaUrl(const QString &address) const {
        return QUrl(address.startsWith(u"http"_s) ? address : m_emulator.origin() + u"/media/"_s + address);
    }
    // The ways this case created, in order: the uploads' creations name them.
    QStringList createdWays() const {
        QStringList ways;
        for (const TestSupport::JournalEntry &r : m_emulator.requests(kE2eUpload))
            if (r.method == u"POST") {
                const QString way = r.json[u"way_id"_s].toString();
                if (!ways.contains(way))
                    ways.append(way);
            }
        return ways;
    }
    QString createdWay() const {
        const QStringList ways = createdWays();
        return ways.size() == 1 ? ways.first() : QString();
    }
    QJsonArray uploadsOf(const QString &way) const {
        return m_emulator.call("GET", u"/__emulator/uploads?way="_s + way).body[u"uploads"_s].toArray();
    }
    // The SHA-256 of the way's completed preview; empty when none completed.
    QByteArray storedSha256(const QString &way) const {
        for (const QJsonValue &u : uploadsOf(way))
            if (u[u"kind"_s].toString() == u"preview" && u[u"completed"_s].toBool())
                return u[u"sha256"_s].toString().toLatin1();
        return {};
    }
    QList<int> chunkNumbersSent() const {
        QList<int> numbers;
        const QJsonArray all = m_emulator.call("GET", u"/__emulator/requests?path_prefix="_s + kE2eUpload)
                                   .body[u"requests"_s]
                                   .toArray();
        for (const QJsonValue &r : all)
            if (r[u"method"_s].toString() == u"PATCH")
                numbers.append(r[u"form"_s][u"chunk_number"_s].toString().toInt());
        return numbers;
    }
    QJsonArray faultsLeft() const {
        const QJsonValue body = m_emulator.call("GET", u"/__emulator/faults"_s).body;
        return body.isArray() ? body.toArray() : body[u"faults"_s].toArray();
    }

    TestSupport::Emulator m_emulator;
    QString m_token;
    QTemporaryDir m_files;
    QString m_clip;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<PostProvider> m_provider;
    QStringList m_notices;
    QSet<ChunkTransfer *> m_hooked;
    std::function<void(int, int)> m_onChunk;
};

LORVANS_TEST_MAIN(PostQueueEmulatorTest)
#include "tst_postqueue_emulator.moc"
