// The upload queue against a scripted server with the real ffmpeg: a job's requests in
// order, what arrives, the progress entries, jobs one after the other with their ids,
// refusals, unsupported formats, cancelling in each step, and the working files.

#include "ApiFixture.h"
#include "TestMain.h"
#include "pages/upload/PostProvider.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

// Creating a way and sending its files go to separate paths, so the tests can script and count the
// two kinds of request independently.
const QString kAdd = u"/api/way/add"_s;
const QString kUpload = u"/api/way/upload/"_s;

// Builds the 200 answer to kAdd. A string in data is the id of the new way, while false means the
// server refused it and info then holds the reason shown to the user. The extension lists are
// lower case only, which the CLIP.MP4 row of refusals_data depends on.
ScriptedAnswer created(const QJsonValue &data, const QString &info = u"created"_s) {
    return ScriptedAnswer::json(
        200, QJsonObject{{u"log"_s, u""_s},
                         {u"data"_s, data},
                         {u"info"_s, info},
                         {u"img_formats"_s, QJsonArray{u"png"_s, u"jpg"_s}},
                         {u"video_formats"_s, QJsonArray{u"mp4"_s, u"webm"_s, u"mov"_s}},
                         {u"all_formats"_s, QJsonArray{u"png"_s, u"jpg"_s, u"mp4"_s, u"webm"_s, u"mov"_s}}});
}

// Answers the transfer path as the platform does: POST creates, PATCH accepts, PUT completes.
ScriptedAnswer transferAnswer() {
    // One body answers all three methods, so it can serve as the fallback and a test need not know
    // in advance how many requests a file takes.
    return ScriptedAnswer::json(
        200, QJsonObject{{u"upload_id"_s, u"U"_s}, {u"file_key"_s, u"K"_s}, {u"data"_s, true}});
}

// Has ffmpeg draw a synthetic test picture at 10 frames a second, so 3 seconds give 30 frames and
// no media file has to be kept with the tests. An existing file is overwritten. A failed start, a
// run over 60 s or a non-zero exit code gives false.
bool makeClip(const QString &path, int seconds, const QString &size = u"64x48"_s) {
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"testsrc=size=%1:rate=10:duration=%2"_s.arg(size).arg(seconds), u"-pix_fmt"_s,
                               u"yuv420p"_s, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Writes the bytes to a file in dir and has ffprobe name the codec. The output options strip keys
// and section wrappers, leaving one bare name per stream, so comparing with a single name also
// requires that there is just one stream. Returns an empty string if the file can't be written.
QString probeCodec(const QByteArray &bytes, const QString &dir) {
    const QString path = dir + u"/probe.bin"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // Closing flushes the buffered bytes; ffprobe is another process and would otherwise read a
    // short file.
    file.close();
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_name"_s, u"-of"_s,
                               u"default=nw=1:nk=1"_s, path});
    probe.waitForFinished(30000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// The multipart "chunk" part of a PATCH body.
QByteArray chunkOf(const RecordedRequest &request) {
    // Cuts the payload out between the blank line that ends the part's headers (hence the 4, for
    // two line breaks) and the next delimiter. The line break before the delimiter belongs to the
    // delimiter, not to the data. The Content-Type header is taken to end with the bare boundary
    // value, which starts 9 characters after "boundary=" begins.
    const QByteArray marker = "name=\"chunk\"; filename=\"";
    const qsizetype at = request.body.indexOf(marker);
    const qsizetype start = request.body.indexOf("\r\n\r\n", at) + 4;
    const QByteArray type = request.header("Content-Type");
    const QByteArray delimiter = "\r\n--" + type.mid(type.indexOf("boundary=") + 9);
    return request.body.mid(start, request.body.indexOf(delimiter, start) - start);
}

// The keys of a flat JSON object in the order they stand in the text.
QStringList keysInOrder(const QByteArray &json) {
    // QJsonObject hands out its keys sorted, so the sent order has to be recovered from the text.
    // For {"b":1,"a":2} keys() gives a, b, but they are found at 7 and 1, so the result is b, a.
    // The search needs compact JSON with no space before the colon, and a flat object, as a nested
    // key of the same name could be found first.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QList<std::pair<qsizetype, QString>> at;
    for (const QString &key : object.keys())
        at.append({json.indexOf(QByteArray("\"" + key.toUtf8() + "\":")), key});
    // Pairs compare by their first member, so this sorts by position in the text.
    std::sort(at.begin(), at.end());
    for (const auto &[pos, key] : at)
        keys.append(key);
    return keys;
}

// The street is not ASCII, so comparing the sent body also checks its UTF-8 encoding.
QJsonObject wayBody() {
    return {{u"street"_s, u"Тверская"_s}, {u"price"_s, 10}};
}

// Result of a directly run job, shared between test and coroutine. The defaults are the opposite
// of what jobGoneWhileWaiting expects, so its checks pass only if the coroutine really got past
// its co_await.
struct JobRun {
    bool ended = false;
    bool completed = true;
};

// Parameters, unlike lambda captures, live in the coroutine frame.
QCoro::Task<> runJobInto(PostJob *job, std::shared_ptr<JobRun> out) {
    // The job pointer is used only here, before the first suspension, so the caller may destroy
    // the job while this coroutine waits. The shared pointer keeps the result alive whichever side
    // finishes last.
    QCoro::Task<bool> running = job->run();
    out->completed = co_await running;
    out->ended = true;
}

} // namespace

// The server and the two generated clips last for the whole run, while each test gets its own
// provider and temporary folder from init(). A test scripts the server's answers, queues jobs,
// waits for jobEnded (job id, then whether it completed) and compares the recorded requests,
// progress entries and notices.
class PostQueueTest : public QObject {
    Q_OBJECT

private slots:
    // The clips are encoded once for all tests. The 3-second one gives the 00:03 checked in
    // videoJobInOrder; the longer and larger one keeps the conversion busy long enough to be
    // cancelled midway.
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
        QVERIFY(!QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty());
        QVERIFY(makeClip(m_clips.filePath(u"drive one.mp4"_s), 3));
        QVERIFY(makeClip(m_clips.filePath(u"long drive.mp4"_s), 40, u"320x240"_s));
    }
    void init() {
        ApiFixture::resetServer(m_server);
        // A request that no test has scripted gets a 404 at once, so it shows up as a failed job
        // rather than a wait that runs out.
        m_server.setFallback(ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no scripted answer"_s}}));
        installRecordingStore({{u"token"_s, u"tok123456"_s}});
        // The folder must exist before the provider's options are set, since they place the
        // working folder inside it. workFilesGone() looks at the same work/ subfolder, so the two
        // paths have to change together.
        m_work = std::make_unique<QTemporaryDir>();
        m_provider = std::make_unique<PostProvider>();
        m_provider->setOptions({std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                                std::chrono::milliseconds(20000), m_work->path() + u"/work/"_s});
        m_notices.clear();
        connect(m_provider.get(), &ScreenState::notice, this,
                [this](const Notice &n) { m_notices.append(n.text); });
    }
    // Some tests, such as idsStayDistinct, finish with jobs still queued. The provider goes before
    // init() replaces the folder those jobs work in.
    void cleanup() { m_provider.reset(); }

    // A video preview and two raw files: the way, the converted preview, the poster and
    // the two registrations, in this order; the bar reaches 66 % and then 100 %.
    void videoJobInOrder() {
        m_server.enqueue(kAdd, created(u"W1"_s));
        m_server.setFallback(transferAnswer());
        // Both contents are 11 bytes long, which the file_size check below relies on.
        const QString raw1 = writeFile(u"raw one.mov"_s, "raw-bytes-1");
        const QString raw2 = writeFile(u"raw two.MOV"_s, "raw-bytes-2");
        QList<double> values;
        // Records each value the bar takes. The entry is removed when the job ends, so the list
        // can be empty at a signal and first() must not be called then.
        connect(m_provider.get(), &PostProvider::changed, this, [&] {
            if (!m_provider->progress().isEmpty())
                values.append(m_provider->progress().first().value);
        });
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const int id = m_provider->uploadNewContent(m_clips.filePath(u"drive one.mp4"_s), {raw1, raw2},
                                                    wayBody(), {u"street"_s, u"price"_s});
        QCOMPARE(id, 0);
        // The progress entry is there as soon as the call returns, before the event loop has run.
        QCOMPARE(m_provider->progress().size(), 1);
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 60000));
        QCOMPARE(ended.first().at(1).toBool(), true);
        QVERIFY(m_provider->progress().isEmpty());

        const QList<RecordedRequest> requests = m_server.requests();
        // Both paths are kept in one list so that the order between creating the way and sending
        // files can be checked too.
        QList<RecordedRequest> ours;
        for (const RecordedRequest &r : requests)
            if (r.path == kAdd || r.path == kUpload)
                ours.append(r);
        QCOMPARE(ours.first().path, kAdd);
        // QJsonObject by itself would put price before street; this text shows that the key order
        // passed as the last argument decides.
        QCOMPARE(ours.first().body, R"({"street":"Тверская","price":10})");
        QStringList kinds;
        QList<QByteArray> previewBytes, posterBytes;
        // PATCH bodies don't say which file they belong to in a form read here, so a chunk is
        // credited to the latest POST. That works because the files go out one after the other.
        QString current;
        for (const RecordedRequest &r : ours.mid(1)) {
            if (r.method == "POST") {
                const QJsonObject body = r.json().toObject();
                current = body.value(u"select_content"_s).toString();
                kinds.append(current + u":"_s + body.value(u"format"_s).toString());
                if (current == u"raw"_s) {
                    QCOMPARE(keysInOrder(r.body),
                             (QStringList{u"way_id"_s, u"select_content"_s, u"select_id"_s, u"raw_count"_s,
                                          u"format"_s, u"file_size"_s, u"local_link"_s}));
                    // The current entry is already in kinds, behind preview and poster: the first
                    // raw file makes the size 3 and its select_id 0, the second makes it 4 and its
                    // select_id 1.
                    QCOMPARE(body.value(u"select_id"_s).toInt(), kinds.size() - 3);
                    QCOMPARE(body.value(u"raw_count"_s).toInt(), 2);
                    // The size is sent in mebibytes, not bytes.
                    QCOMPARE(body.value(u"file_size"_s).toDouble(), 11.0 / 1024 / 1024);
                } else {
                    // Preview and poster carry a time key where raw files have select_id and
                    // raw_count.
                    QCOMPARE(keysInOrder(r.body), (QStringList{u"way_id"_s, u"select_content"_s, u"format"_s,
                                                               u"file_size"_s, u"local_link"_s, u"time"_s}));
                }
                if (current == u"preview"_s)
                    QCOMPARE(body.value(u"time"_s).toString(), u"00:03"_s);
                if (current == u"poster"_s)
                    QVERIFY(body.value(u"time"_s).isNull());
            } else if (r.method == "PATCH") {
                (current == u"preview"_s ? previewBytes : posterBytes).append(chunkOf(r));
            }
        }
        // The raw formats keep the case of the file's extension, so MOV stays MOV.
        QCOMPARE(kinds, (QStringList{u"preview:mp4"_s, u"poster:webp"_s, u"raw:mov"_s, u"raw:MOV"_s}));
        // Joining the chunks in the order of their requests rebuilds the file; its codec shows
        // that the converted clip arrived, not the source.
        QCOMPARE(probeCodec(previewBytes.join(), m_work->path()), u"vp9"_s);
        QCOMPARE(probeCodec(posterBytes.join(), m_work->path()), u"webp"_s);

        // contains() compares doubles exactly, so the provider has to arrive at the very same
        // value as 2.0 / 3.0.
        QVERIFY(values.contains(2.0 / 3.0));
        QCOMPARE(values.last(), 1.0);
        for (double v : values)
            QVERIFY(v >= 0 && v <= 1);
        QVERIFY(m_notices.contains(u"id = 0 \n"_s + S::current()->upload_preview()));
        QCOMPARE(m_notices.last(), u"id = 0 \n"_s + S::current()->upladed_way());
        QVERIFY(workFilesGone());
    }

    // An image preview is sent as it is: no poster, no duration.
    void imagePreviewAsItIs() {
        m_server.enqueue(kAdd, created(u"W2"_s));
        m_server.setFallback(transferAnswer());
        // A PNG signature followed by 100 filler bytes is no decodable picture, so the job can
        // only complete if the file is passed on without being decoded. The length 8 is given
        // explicitly for the signature.
        const QString png =
            writeFile(u"poster.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(png, {}, wayBody(), {});
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 30000));
        QStringList kinds;
        for (const RecordedRequest &r : m_server.requests(kUpload))
            if (r.method == "POST") {
                kinds.append(r.json().toObject().value(u"select_content"_s).toString());
                // isNull() is false for a missing key, so the time key has to be present with an
                // explicit null.
                QVERIFY(r.json().toObject().value(u"time"_s).isNull());
            }
        QCOMPARE(kinds, QStringList{u"preview"_s});
        QVERIFY(ended.first().at(1).toBool());
    }

    // Two jobs queued at once run one after the other; the second waits at 0 %.
    void jobsOneAfterTheOther() {
        // The two answers are used up in order, so the first job gets W1 and the second W2.
        m_server.enqueue(kAdd, created(u"W1"_s));
        m_server.enqueue(kAdd, created(u"W2"_s));
        m_server.setFallback(transferAnswer());
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const QString png = writeFile(u"a.png"_s, "png-ish");
        const int first = m_provider->uploadNewContent(png, {}, wayBody(), {});
        const int second = m_provider->uploadNewContent(png, {}, wayBody(), {});
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QCOMPARE(m_provider->progress().size(), 2);
        // While the first runs, the second has sent nothing and shows 0.
        QVERIFY(waitUntil([&] { return m_server.requests(kAdd).size() >= 1; }));
        QCOMPARE(m_server.requests(kAdd).size(), 1);
        QCOMPARE(m_provider->progress().at(1).value, 0.0);
        QVERIFY(waitUntil([&] { return ended.size() == 2; }, 30000));
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        QCOMPARE(ended.at(1).at(0).toInt(), 1);
        QCOMPARE(m_server.requests(kAdd).size(), 2);
        // A third, queued after both ended, takes the count of entries as its id again.
        m_server.enqueue(kAdd, created(u"W3"_s));
        QCOMPARE(m_provider->uploadNewContent(png, {}, wayBody(), {}), 0);
        QVERIFY(waitUntil([&] { return ended.size() == 3; }, 30000));
    }

    // Ids stay distinct when an entry with the count as its id is still there.
    void idsStayDistinct() {
        // The held answer keeps job 0 waiting in its first step, so its entry stays in the list
        // while the ids are checked.
        ScriptedAnswer held = created(u"W1"_s);
        held.held = true;
        m_server.enqueue(kAdd, held);
        m_server.setFallback(transferAnswer());
        const QString png = writeFile(u"b.png"_s, "png-ish");
        QCOMPARE(m_provider->uploadNewContent(png, {}, wayBody(), {}), 0);
        QCOMPARE(m_provider->uploadNewContent(png, {}, wayBody(), {}), 1);
        m_provider->cancel(0);
        // One entry is left and holds 1, the count of entries: the next job takes 2.
        QTRY_COMPARE(m_provider->progress().size(), 1);
        QCOMPARE(m_provider->progress().first().id, 1);
        QCOMPARE(m_provider->uploadNewContent(png, {}, wayBody(), {}), 2);
        m_server.releaseHeld();
    }

    // An empty text means that no particular notice is expected. In the extension row the way is
    // created as W and the job fails afterwards, on the format, because MP4 doesn't match the
    // lower-case mp4 in the server's list.
    void refusals_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("text");
        QTest::newRow("way refused") << created(false, u"Not this time"_s) << u"a.png"_s
                                     << u"Not this time"_s;
        QTest::newRow("case of the extension")
            << created(u"W"_s) << u"CLIP.MP4"_s << S::current()->o_error_formats() + u" | MP4"_s;
        QTest::newRow("server error")
            << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"x"_s}}) << u"a.png"_s << QString();
    }
    void refusals() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, preview);
        QFETCH(QString, text);
        m_server.enqueue(kAdd, answer);
        // This one is for the second job. Its id W9 differs from W, so the exact comparison at the
        // end lets that job's requests through.
        m_server.enqueue(kAdd, created(u"W9"_s));
        m_server.setFallback(transferAnswer());
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->uploadNewContent(writeFile(preview, "bytes"), {}, wayBody(), {});
        m_provider->uploadNewContent(writeFile(u"next.png"_s, "bytes"), {}, wayBody(), {});
        QVERIFY(waitUntil([&] { return ended.size() == 2; }, 30000));
        QCOMPARE(ended.at(0).at(1).toBool(), false);
        QCOMPARE(ended.at(1).at(1).toBool(), true); // the next job still runs
        if (!text.isEmpty())
            QVERIFY2(m_notices.contains(text), qPrintable(m_notices.join(u" / "_s)));
        // Both jobs were queued together, so the refused one has id 0 and the completed one id 1;
        // only the notice for 0 must be missing.
        QCOMPARE(m_notices.count(u"id = 0 \n"_s + S::current()->upladed_way()), 0);
        // Nothing of the refused job reached the transfer path.
        for (const RecordedRequest &r : m_server.requests(kUpload))
            QVERIFY(r.json().toObject().value(u"way_id"_s).toString() != u"W"_s);
    }

    // Cancelling during the conversion ends ffmpeg and leaves no working file; the next
    // job runs.
    void cancelDuringConversion() {
        m_server.enqueue(kAdd, created(u"W1"_s));
        m_server.enqueue(kAdd, created(u"W2"_s));
        m_server.setFallback(transferAnswer());
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        // The 40-second clip is used here so that the conversion is still running when cancel()
        // comes.
        const int id = m_provider->uploadNewContent(m_clips.filePath(u"long drive.mp4"_s), {}, wayBody(), {});
        m_provider->uploadNewContent(writeFile(u"c.png"_s, "bytes"), {}, wayBody(), {});
        // The conversion has started once the bar moved.
        QVERIFY(waitUntil(
            [&] { return !m_provider->progress().isEmpty() && m_provider->progress().first().value > 0; },
            60000));
        m_provider->cancel(id);
        QVERIFY(waitUntil([&] { return ended.size() == 2; }, 30000));
        QCOMPARE(ended.at(0).at(1).toBool(), false);
        QCOMPARE(ended.at(1).at(1).toBool(), true);
        // Nothing of the cancelled way reached the transfer path.
        for (const RecordedRequest &r : m_server.requests(kUpload)) {
            // The raw body is searched because chunks arrive as multipart data, not JSON; the
            // way's id appears in both kinds.
            QVERIFY(!r.body.contains("W1"));
            QVERIFY(r.body.contains("W2"));
        }
        // Polled rather than checked once, since the files may go slightly after jobEnded.
        QTRY_VERIFY(workFilesGone());
    }

    // Cancelling while a chunk is on its way stops the transfer: nothing more of that job.
    void cancelDuringTransfer() {
        m_server.enqueue(kAdd, created(u"W1"_s));
        // The first file's POST is answered and its PATCH never is, which leaves the job hanging
        // in the middle of a chunk. Later requests on this path get the fallback, so the second
        // job can finish.
        m_server.enqueue(kUpload, transferAnswer());
        m_server.enqueue(kUpload, ScriptedAnswer::never());
        m_server.enqueue(kAdd, created(u"W2"_s));
        m_server.setFallback(transferAnswer());
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        // The raw file gives the job work left to do after the preview; if cancelling didn't stop
        // it, more requests with W1 would be counted below.
        const int id = m_provider->uploadNewContent(writeFile(u"big.png"_s, QByteArray(1000, 'p')),
                                                    {writeFile(u"r.mov"_s, "raw")}, wayBody(), {});
        m_provider->uploadNewContent(writeFile(u"d.png"_s, "bytes"), {}, wayBody(), {});
        // Two requests mean the POST and the PATCH that stays unanswered, so the cancel lands
        // while the chunk is in transit.
        QVERIFY(waitUntil([&] { return m_server.requests(kUpload).size() == 2; }));
        m_provider->cancel(id);
        QVERIFY(waitUntil([&] { return ended.size() == 2; }, 30000));
        QCOMPARE(ended.at(0).at(1).toBool(), false);
        int ofFirst = 0;
        for (const RecordedRequest &r : m_server.requests(kUpload))
            ofFirst += r.body.contains("W1") ? 1 : 0;
        QCOMPARE(ofFirst, 2); // the creation and the chunk that was on its way
    }

    // A job that goes while it waits for the server to create the way (the queue going at the
    // end of a run) ends its run at once instead of staying suspended.
    void jobGoneWhileWaiting() {
        ScriptedAnswer held = created(u"W1"_s);
        held.held = true;
        m_server.enqueue(kAdd, held);
        PostJob::Options options;
        options.workingFolder = m_work->path() + u"/work/"_s;
        // The job is built without the queue, so the test owns it and decides the moment of its
        // destruction.
        auto job = std::make_unique<PostJob>(
            0, PostJob::Request{writeFile(u"e.png"_s, "png"), {}, wayBody(), {}}, options);
        auto run = std::make_shared<JobRun>();
        runJobInto(job.get(), run);
        QVERIFY(waitUntil([&] { return m_server.requests(kAdd).size() == 1; }, 30000));
        QVERIFY(!run->ended);
        // Nothing runs the event loop between this and the next check, so the destructor itself
        // has to resume the waiting run and let it finish with false.
        job.reset();
        QVERIFY(run->ended);
        QVERIFY(!run->completed);
        // The late answer now arrives with its job gone; the quiet period gives any stray upload
        // request time to show.
        m_server.releaseHeld();
        TestSupport::expectQuiet(100);
        QVERIFY(m_server.requests(kUpload).isEmpty());
    }

    // The rows fix how ffprobe's seconds become mm:ss. The value is rounded to microseconds and
    // then cut to whole seconds: 59.999999 stays 59, while 59.9999996 becomes 60. Hours are folded
    // into minutes (3725 = 62 * 60 + 5), whole days are dropped (86405 - 86400 = 5), and text that
    // is no number or is negative gives an empty string.
    void durationText_data() {
        QTest::addColumn<QString>("probed");
        QTest::addColumn<QString>("text");
        QTest::newRow("125.7 s") << u"125.7"_s << u"02:05"_s;
        QTest::newRow("3725 s") << u"3725"_s << u"62:05"_s;
        QTest::newRow("with a line break") << u"59.999999\n"_s << u"00:59"_s;
        QTest::newRow("a microsecond short of a minute rounds up") << u"59.9999996"_s << u"01:00"_s;
        QTest::newRow("a day and five seconds") << u"86405"_s << u"00:05"_s;
        QTest::newRow("zero") << u"0"_s << u"00:00"_s;
        QTest::newRow("no number") << u"N/A"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("negative") << u"-3"_s << QString();
    }
    void durationText() {
        QFETCH(QString, probed);
        QFETCH(QString, text);
        QCOMPARE(PostJob::GetDateTime(probed), text);
    }

private:
    // Returns the full path, or an empty string if writing fails. The file is closed, and so
    // flushed, when the function returns. It lies beside the work/ folder, not in it, so
    // workFilesGone() doesn't count test input as leftovers.
    QString writeFile(const QString &name, const QByteArray &content) {
        const QString path = m_work->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }
    // A working folder that was never created, or has been removed, counts as clean. Otherwise
    // only files with .mp4 or .webp in their names count as leftovers; others are ignored.
    bool workFilesGone() const {
        const QDir dir(m_work->path() + u"/work/"_s);
        return !dir.exists() || (dir.entryList(QDir::Files).filter(u".mp4"_s).isEmpty() &&
                                 dir.entryList(QDir::Files).filter(u".webp"_s).isEmpty());
    }

    ScriptedServer m_server;
    // Kept for the whole run because the clips are shared, unlike m_work, which init() replaces
    // before each test.
    QTemporaryDir m_clips;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<PostProvider> m_provider;
    // Texts in the order they were shown, so a test can check the last one as well as whether one
    // occurred.
    QStringList m_notices;
};

// The .moc include after this is needed because a Q_OBJECT class defined in a .cpp file must have
// its generated code compiled in that same file.
LORVANS_TEST_MAIN(PostQueueTest)
#include "tst_postqueue.moc"
