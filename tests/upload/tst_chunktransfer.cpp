// The chunked file transfer against a scripted server: chunk boundaries, the exact form
// fields and their order, hashes, re-sends after refusals, drops and stalls, the limit of
// re-sends, files that vanish or change, cancelling, and the token rule.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ChunkTransfer.h"
#include "api/Urls.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

// The transfers are given "/way/upload/"; the /api in front is added on the way to the server, and
// the server records the full path.
const QString kPath = u"/api/way/upload/"_s;

// One form part. fileName stays empty for a part without a filename, which here is the case for
// the plain fields.
struct Part {
    QString name;
    QString fileName;
    QByteArray data;
};

// The parts of a multipart/form-data body, in order.
QList<Part> formParts(const RecordedRequest &request) {
    // Anything that is not a well-formed multipart body gives an empty list, so a caller's check
    // of the names fails instead of comparing half a form.
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    // The 9 is the length of "boundary=". All the rest of the header is taken, so the boundary has
    // to be its last parameter and stand without quotes.
    const QByteArray delimiter = "--" + type.mid(at + 9);
    QList<Part> parts;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the body.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // The CRLF before a delimiter belongs to the delimiter and not to the data, so it is part
        // of the search text. Otherwise each part would be two bytes too long and its hash would
        // not match.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headersEnd);
        if (headersEnd < 0 || next < 0)
            return {};
        const QByteArray headers = body.mid(pos, headersEnd - pos);
        Part part;
        const qsizetype nameAt = headers.indexOf("name=\"");
        // The 6 skips name=" itself. The same characters also end filename=", so this relies on
        // name standing before filename in the headers.
        part.name = QString::fromUtf8(headers.mid(nameAt + 6, headers.indexOf('"', nameAt + 6) - nameAt - 6));
        if (const qsizetype fileAt = headers.indexOf("filename=\""); fileAt >= 0)
            part.fileName =
                QString::fromUtf8(headers.mid(fileAt + 10, headers.indexOf('"', fileAt + 10) - fileAt - 10));
        // The 4 skips the blank line after the headers. The data may contain any bytes, also line
        // breaks, as only the full delimiter ends it.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the CRLF so that pos is on the delimiter again, where the loop expects it.
        pos = next + 2;
    }
    return parts;
}

QStringList names(const QList<Part> &parts) {
    QStringList out;
    for (const Part &p : parts)
        out.append(p.name);
    return out;
}

// A missing part and an empty one both give empty bytes. Where that matters, the list from names()
// is compared first.
QByteArray field(const QList<Part> &parts, const QString &name) {
    for (const Part &p : parts)
        if (p.name == name)
            return p.data;
    return {};
}

// Multiplying by 31 alone would repeat every 256 bytes. The slow term i / 7919 shifts the pattern:
// with seed 0, byte 0 is 0, while byte 7936 is 1 instead of 0. Chunks that are swapped, doubled or
// lost therefore show in the reassembled content.
QByteArray patternBytes(qint64 size, char seed = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 7919) & 0xff);
    return bytes;
}

ScriptedAnswer accepted() {
    return ScriptedAnswer::json(200, QJsonObject{{u"log"_s, QJsonValue::Null}, {u"data"_s, true}});
}
// A refusal comes with status 200 and the text "False", not a JSON false. refusalRule checks that
// the transfer makes this distinction.
ScriptedAnswer refused(const QString &detail) {
    return ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"False"_s}, {u"detail"_s, detail}});
}

ChunkTransfer::File previewFile(const QString &path) {
    // In order: the path, the upload id, the file key, the extra fields for each chunk, and the
    // extra fields for the completion. Only the completion also names the local path.
    return {path,
            u"U1"_s,
            u"K1"_s,
            {{u"select_content"_s, u"preview"_s}, {u"way_id"_s, u"W1"_s}, {u"format"_s, u"webm"_s}},
            {{u"select_content"_s, u"preview"_s},
             {u"way_id"_s, u"W1"_s},
             {u"format"_s, u"webm"_s},
             {u"local_link"_s, path}}};
}

// Runs a transfer's send and keeps what it gave.
struct Sending {
    // The outer optional is empty until send() has returned; the inner one is empty if the file
    // arrived.
    std::optional<std::optional<TransferFailure>> outcome;
    bool done() const { return outcome.has_value(); }
    bool arrived() const { return outcome && !outcome->has_value(); }
    // Gives a default failure when there is none or the transfer is still running, so done() has
    // to be checked before the kind means anything.
    TransferFailure failure() const { return outcome && *outcome ? **outcome : TransferFailure{}; }
};

// The callers drop the returned task: a QCoro task starts at once and runs on without its handle.
// The file is taken by value so that it lives as long as the coroutine, while out must stay valid
// until the outcome is written.
QCoro::Task<> runSend(ChunkTransfer *transfer, ChunkTransfer::File file, Sending *out) {
    out->outcome = co_await transfer->send(std::move(file));
}

using Created = std::optional<Result<QJsonObject, TransferFailure>>;

QCoro::Task<> runCreate(ChunkTransfer *transfer, Created *out) {
    QJsonObject body;
    body.insert(u"way_id"_s, u"W"_s);
    body.insert(u"select_content"_s, u"preview"_s);
    body.insert(u"format"_s, u"webm"_s);
    // Sorted by QJsonObject, the keys would be format, select_content, way_id. The different order
    // here shows in the sent bytes that create() compares.
    const QStringList order{u"way_id"_s, u"select_content"_s, u"format"_s};
    *out = co_await transfer->create(body, order);
}

// Chunks go as PATCH, the completion as PUT and the creation as POST, all to one path, so the
// method is what tells them apart.
QList<RecordedRequest> withMethod(const QList<RecordedRequest> &requests, const QByteArray &method) {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : requests)
        if (r.method == method)
            out.append(r);
    return out;
}

} // namespace

// A case scripts the answers, starts a transfer with runSend() or runCreate(), and waits while the
// event loop serves both the transfer and the server. Then it reads the outcome and the recorded
// requests.
class ChunkTransferTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
    }
    void init() {
        ApiFixture::resetServer(m_server);
        // What the queues of a case leave unanswered; a case names its own.
        m_server.setFallback(ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no scripted answer"_s}}));
        m_store = installRecordingStore({{u"token"_s, u"tok123456"_s}});
        QVERIFY(m_dir.isValid());
    }

    void chunkBoundaries_data() {
        QTest::addColumn<qint64>("chunkSize");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("chunkLengths");
        const qint64 preview = ChunkTransfer::kPreviewChunkSize;
        const qint64 raw = ChunkTransfer::kRawChunkSize;
        // An empty file still has to be completed: no PATCH goes out, but one PUT with chunks 0
        // does.
        QTest::newRow("empty file: no chunk, completed with 0") << preview << 0ll << QList<qint64>{};
        QTest::newRow("one byte") << preview << 1ll << QList<qint64>{1};
        QTest::newRow("exactly 5 MiB: one chunk") << preview << preview << QList<qint64>{preview};
        QTest::newRow("5 MiB + 1: a second chunk of one byte")
            << preview << preview + 1 << QList<qint64>{preview, 1};
        QTest::newRow("exactly 15 MiB raw: one chunk") << raw << raw << QList<qint64>{raw};
        // The size is 13107200 bytes, which gives two chunks of 5242880 and a last one of 2621440.
        QTest::newRow("two and a half chunks")
            << preview << preview * 5 / 2 << QList<qint64>{preview, preview, preview / 2};
    }
    void chunkBoundaries() {
        QFETCH(qint64, chunkSize);
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, chunkLengths);
        const QByteArray content = patternBytes(size);
        const QString path = writeFile(u"clip one.webm"_s, content);
        // With acceptance as the fallback, the number of requests is left to the transfer and then
        // checked against the expected chunks.
        m_server.setFallback(accepted());

        ChunkTransfer transfer(u"/way/upload/"_s, chunkSize);
        QSignalSpy progress(&transfer, &ChunkTransfer::progress);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        // waitUntil, not QTRY: the server shares this thread, and QTRY's pauses would leave
        // megabytes waiting in the socket.
        QVERIFY(waitUntil([&] { return sending.done(); }, 30000));
        QVERIFY2(sending.arrived(), qPrintable(sending.failure().text));

        const QList<RecordedRequest> patches = withMethod(m_server.requests(kPath), "PATCH");
        QCOMPARE(patches.size(), chunkLengths.size());
        QByteArray reassembled;
        for (int i = 0; i < patches.size(); ++i) {
            const QList<Part> parts = formParts(patches.at(i));
            // The order is part of the contract: the transfer's own fields, the chunk, the extra
            // fields of the file, and the hash last.
            QCOMPARE(names(parts),
                     (QStringList{u"upload_id"_s, u"file_key"_s, u"chunk_number"_s, u"chunks"_s, u"chunk"_s,
                                  u"select_content"_s, u"way_id"_s, u"format"_s, u"hashsum"_s}));
            QCOMPARE(field(parts, u"upload_id"_s), "U1");
            QCOMPARE(field(parts, u"file_key"_s), "K1");
            // Chunks are numbered from 0, while chunks holds their total. For the second of two,
            // the fields are 1 and 2.
            QCOMPARE(field(parts, u"chunk_number"_s), QByteArray::number(i));
            QCOMPARE(field(parts, u"chunks"_s), QByteArray::number(chunkLengths.size()));
            const QByteArray chunk = field(parts, u"chunk"_s);
            QCOMPARE(chunk.size(), chunkLengths.at(i));
            // The part at index 4 is the chunk, as the comparison of the names has just
            // established.
            QCOMPARE(parts.at(4).fileName, u"chunk_%1"_s.arg(i));
            // The hash covers this chunk alone and is the raw SHA-256 digest in base64, not its
            // hex text.
            QCOMPARE(field(parts, u"hashsum"_s),
                     QCryptographicHash::hash(chunk, QCryptographicHash::Sha256).toBase64());
            QCOMPARE(patches.at(i).header("Authorization"), "Token tok123456");
            reassembled += chunk;
        }
        // Right sizes could still hide a wrong offset, so the joined chunks are compared with the
        // file byte for byte.
        QCOMPARE(reassembled, content);

        const QList<RecordedRequest> puts = withMethod(m_server.requests(kPath), "PUT");
        QCOMPARE(puts.size(), 1);
        const QList<Part> done = formParts(puts.first());
        QCOMPARE(names(done), (QStringList{u"upload_id"_s, u"file_key"_s, u"chunks"_s, u"select_content"_s,
                                           u"way_id"_s, u"format"_s, u"local_link"_s}));
        QCOMPARE(field(done, u"chunks"_s), QByteArray::number(chunkLengths.size()));
        QCOMPARE(QString::fromUtf8(field(done, u"local_link"_s)), path);
        // The bar moves forward within the file and ends at its end.
        qint64 last = 0;
        // The signal carries the bytes done and the file's size. For the empty file the final
        // check holds even without a signal, since last starts at 0.
        for (const QList<QVariant> &emitted : progress) {
            QVERIFY(emitted.at(0).toLongLong() >= last);
            QCOMPARE(emitted.at(1).toLongLong(), size);
            last = emitted.at(0).toLongLong();
        }
        QCOMPARE(last, size);
    }

    // Only the text "False" refuses a chunk; a JSON false, a missing data or anything else
    // counts as accepted.
    void refusalRule_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text False") << QJsonValue(u"False"_s) << false;
        QTest::newRow("JSON false") << QJsonValue(false) << true;
        QTest::newRow("text false") << QJsonValue(u"false"_s) << true;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true;
    }
    void refusalRule() {
        QFETCH(QJsonValue, data);
        QFETCH(bool, accepted);
        const QString path = writeFile(u"a.webm"_s, patternBytes(100));
        QJsonObject answer{{u"detail"_s, u"hash mismatch"_s}};
        // An undefined value stands for a missing key, so the row leaves it out of the answer.
        if (!data.isUndefined())
            answer.insert(u"data"_s, data);
        m_server.enqueue(kPath, ScriptedAnswer::json(200, answer));
        // The global qualifier is needed because the fetched bool accepted hides the function of
        // the same name.
        m_server.setFallback(::accepted());
        ChunkTransfer transfer(u"/way/upload/"_s, ChunkTransfer::kPreviewChunkSize);
        transfer.setFirstPause(std::chrono::milliseconds(1));
        QSignalSpy resending(&transfer, &ChunkTransfer::resending);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_VERIFY(sending.done());
        QVERIFY(sending.arrived());
        // An accepted answer leaves one PATCH; after a refusal the same chunk goes once more and
        // meets the fallback.
        QCOMPARE(withMethod(m_server.requests(kPath), "PATCH").size(), accepted ? 1 : 2);
        QCOMPARE(resending.size(), accepted ? 0 : 1);
        // The first argument of resending is a message that includes the detail given by the
        // server.
        if (!accepted)
            QVERIFY(resending.first().at(0).toString().contains(u"hash mismatch"_s));
    }

    // Refusals, drops, a stall past the time-out and server errors are sent again; the file
    // still arrives whole.
    void resendsUntilAccepted_data() {
        QTest::addColumn<QList<ScriptedAnswer>>("failures");
        QTest::newRow("refused twice")
            << QList<ScriptedAnswer>{refused(u"bad hash"_s), refused(u"bad hash"_s)};
        QTest::newRow("dropped connection") << QList<ScriptedAnswer>{ScriptedAnswer::dropped()};
        // No answer comes at all here, so the re-send depends on the time-out of 400 ms set in the
        // test.
        QTest::newRow("stalled answer") << QList<ScriptedAnswer>{ScriptedAnswer::never()};
        QTest::newRow("server error, then a gateway's page")
            << QList<ScriptedAnswer>{ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"oops"_s}}),
                                     ScriptedAnswer::text(502, "<html>bad gateway</html>")};
        // The status is 200, but the answer is not a JSON object, so it does not count as
        // acceptance. A missing data key inside an object does.
        QTest::newRow("an answer that is no object")
            << QList<ScriptedAnswer>{ScriptedAnswer::text(200, "ok")};
    }
    void resendsUntilAccepted() {
        QFETCH(QList<ScriptedAnswer>, failures);
        // With chunks of 1000 bytes this makes three: 1000, 1000 and 500.
        const qint64 size = 2500;
        const QByteArray content = patternBytes(size, 3);
        const QString path = writeFile(u"b.webm"_s, content);
        // The second chunk meets the failures.
        m_server.enqueue(kPath, accepted());
        for (const ScriptedAnswer &failure : failures)
            m_server.enqueue(kPath, failure);
        m_server.setFallback(accepted());
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        transfer.setFirstPause(std::chrono::milliseconds(1));
        transfer.setTimeout(std::chrono::milliseconds(400));
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_VERIFY_WITH_TIMEOUT(sending.done(), 20000);
        QVERIFY2(sending.arrived(), qPrintable(sending.failure().text));
        const QList<RecordedRequest> patches = withMethod(m_server.requests(kPath), "PATCH");
        // Three chunks and one more request for each failure. Refused twice gives five requests
        // with the numbers 0, 1, 1, 1, 2.
        QCOMPARE(patches.size(), 3 + failures.size());
        QByteArray reassembled;
        QList<QByteArray> numbers;
        for (const RecordedRequest &patch : patches)
            numbers.append(field(formParts(patch), u"chunk_number"_s));
        QCOMPARE(numbers.first(), "0");
        for (int i = 1; i <= failures.size() + 1; ++i)
            QCOMPARE(numbers.at(i), "1");
        QCOMPARE(numbers.last(), "2");
        // The accepted try of the second chunk is the last but one request. Taking it, and not the
        // first try, shows that a re-send carries the right bytes again.
        reassembled = field(formParts(patches.first()), u"chunk"_s) +
                      field(formParts(patches.at(patches.size() - 2)), u"chunk"_s) +
                      field(formParts(patches.last()), u"chunk"_s);
        QCOMPARE(reassembled, content);
    }

    // One try and five re-sends, with pauses that grow; then the transfer ends with the
    // refusal and completes nothing.
    void givesUpAfterFiveResends() {
        const QString path = writeFile(u"c.webm"_s, patternBytes(10));
        // The fallback refuses without end, so only the transfer's own limit can stop it.
        m_server.setFallback(refused(u"checksum differs"_s));
        ChunkTransfer transfer(u"/way/upload/"_s, ChunkTransfer::kPreviewChunkSize);
        transfer.setFirstPause(std::chrono::milliseconds(20));
        QSignalSpy resending(&transfer, &ChunkTransfer::resending);
        QElapsedTimer clock;
        clock.start();
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_VERIFY_WITH_TIMEOUT(sending.done(), 20000);
        QVERIFY(!sending.arrived());
        QCOMPARE(sending.failure().kind, TransferFailure::Kind::Refused);
        QVERIFY(sending.failure().text.contains(u"checksum differs"_s));
        // One try and the re-sends are counted as PATCH requests. No PUT may follow, or the server
        // would complete a file that lacks a chunk.
        QCOMPARE(withMethod(m_server.requests(kPath), "PATCH").size(), 1 + ChunkTransfer::kMaxResends);
        QCOMPARE(withMethod(m_server.requests(kPath), "PUT").size(), 0);
        QCOMPARE(resending.size(), ChunkTransfer::kMaxResends);
        for (int i = 0; i < resending.size(); ++i)
            QCOMPARE(resending.at(i).at(2).toInt(), i + 1);
        // 20 + 40 + 80 + 160 + 320 ms of pauses at the least.
        QVERIFY(clock.elapsed() >= 620);
    }

    void fileThatVanishesOrChanges_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("removed") << true;
        QTest::newRow("grown") << false;
    }
    void fileThatVanishesOrChanges() {
        QFETCH(bool, remove);
        // Cyrillic letters, quotation marks and a blank in the name: the failure text must contain
        // the path unchanged.
        const QString path = writeFile(u"Дорога «вечер».webm"_s, patternBytes(3000));
        ScriptedAnswer first = accepted();
        // Holding the first answer stops the transfer after one of its three chunks, so the file
        // changes between two reads.
        first.held = true;
        m_server.enqueue(kPath, first);
        m_server.setFallback(accepted());
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_COMPARE(m_server.requests(kPath).size(), 1);
        if (remove) {
            QVERIFY(QFile::remove(path));
        } else {
            // The file is closed at the end of this block, which writes the four added bytes out
            // before the transfer goes on.
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
        }
        m_server.releaseHeld();
        QTRY_VERIFY(sending.done());
        QCOMPARE(sending.failure().kind, TransferFailure::Kind::File);
        QVERIFY2(sending.failure().text.contains(path), qPrintable(sending.failure().text));
        // The file is checked before the next chunk is sent, so the first request remains the only
        // one, with no completion.
        QCOMPARE(m_server.requests(kPath).size(), 1);
    }

    // The transfer must fail on the file before it contacts the server, and the failure is of the
    // same kind as for a file that vanishes later.
    void missingFileSendsNothing() {
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        Sending sending;
        runSend(&transfer, previewFile(m_dir.filePath(u"nowhere.webm"_s)), &sending);
        QTRY_VERIFY(sending.done());
        QCOMPARE(sending.failure().kind, TransferFailure::Kind::File);
        QCOMPARE(m_server.requests(kPath).size(), 0);
    }

    // Cancelling while a chunk is on its way or during a pause ends the transfer at once;
    // nothing more is sent.
    void cancel_data() {
        QTest::addColumn<bool>("duringPause");
        QTest::newRow("chunk on its way") << false;
        QTest::newRow("pause before a re-send") << true;
    }
    void cancel() {
        QFETCH(bool, duringPause);
        const QString path = writeFile(u"d.webm"_s, patternBytes(5000));
        m_server.enqueue(kPath, accepted());
        // The first chunk is accepted and the second decides the row: a refusal leads into the
        // pause, and no answer leaves the request open.
        m_server.setFallback(duringPause ? refused(u"again"_s) : ScriptedAnswer::never());
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        // The pause is far longer than QTRY waits, so the case passes only if cancel() ends the
        // pause instead of sitting it out.
        transfer.setFirstPause(std::chrono::seconds(60));
        QSignalSpy resending(&transfer, &ChunkTransfer::resending);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_COMPARE(m_server.requests(kPath).size(), 2);
        if (duringPause)
            QTRY_COMPARE(resending.size(), 1);
        transfer.cancel();
        QTRY_VERIFY(sending.done());
        QCOMPARE(sending.failure().kind, TransferFailure::Kind::Cancelled);
        // Leaves time for a request that was sent in spite of the cancel; the count after it must
        // still be two.
        expectQuiet(300);
        QCOMPARE(m_server.requests(kPath).size(), 2);
    }

    // The owner going away mid-chunk ends the work quietly.
    void destroyedMidChunk() {
        const QString path = writeFile(u"e.webm"_s, patternBytes(5000));
        m_server.setFallback(ScriptedAnswer::never());
        auto transfer = std::make_unique<ChunkTransfer>(u"/way/upload/"_s, 1000);
        Sending sending;
        runSend(transfer.get(), previewFile(path), &sending);
        QTRY_COMPARE(m_server.requests(kPath).size(), 1);
        // The coroutine of runSend() is still suspended in send() here. Destroying the transfer
        // must end it with Cancelled, and sending is still alive to take the outcome.
        transfer.reset();
        QTRY_VERIFY(sending.done());
        QCOMPARE(sending.failure().kind, TransferFailure::Kind::Cancelled);
        expectQuiet(200);
        QCOMPARE(m_server.requests(kPath).size(), 1);
    }

    void completionRefused_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        // A bare JSON false refuses the completion, though inside a chunk's answer a data of false
        // counts as accepted.
        QTest::newRow("false") << ScriptedAnswer::json(200, QJsonValue(false)) << u"false"_s;
        QTest::newRow("server error with an object")
            << ScriptedAnswer::json(500, QJsonObject{{u"info"_s, u"broken"_s}}) << u"broken"_s;
    }
    void completionRefused() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, text);
        const QString path = writeFile(u"f.webm"_s, patternBytes(10));
        m_server.enqueue(kPath, accepted());
        // The file of 10 bytes is a single chunk, so the first answer meets the PATCH and this one
        // the PUT.
        m_server.enqueue(kPath, answer);
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_VERIFY(sending.done());
        QVERIFY(!sending.arrived());
        // The text shown is a fixed opening followed by what the server gave: its info, or the
        // body itself as for false.
        QVERIFY2(sending.failure().text.startsWith(u"Произошла ошибка! "_s),
                 qPrintable(sending.failure().text));
        QVERIFY2(sending.failure().text.contains(text), qPrintable(sending.failure().text));
    }

    // A creation succeeds only with a JSON object. Other JSON, plain text, an error status and a
    // dropped connection are all failures with a text to show.
    void create_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("object") << ScriptedAnswer::json(200, QJsonObject{{u"upload_id"_s, u"U"_s}}) << true;
        QTest::newRow("false") << ScriptedAnswer::json(200, QJsonValue(false)) << false;
        QTest::newRow("text") << ScriptedAnswer::text(200, "created") << false;
        QTest::newRow("refusal") << ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"data_not_correct"_s}})
                                 << false;
        QTest::newRow("dropped") << ScriptedAnswer::dropped() << false;
    }
    void create() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, created);
        m_server.enqueue(kPath, answer);
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        Created result;
        runCreate(&transfer, &result);
        QTRY_VERIFY(result.has_value());
        // The result holds either the server's object or a failure, so error() is read only in the
        // rows that expect one.
        QCOMPARE(result->hasValue(), created);
        if (!created)
            QVERIFY(result->error().text.startsWith(u"Произошла ошибка! "_s));
        const RecordedRequest request = m_server.requests(kPath).first();
        QCOMPARE(request.method, "POST");
        // The exact bytes are compared: compact JSON with the keys in the order that runCreate()
        // passed, not sorted.
        QCOMPARE(request.body, R"({"way_id":"W","select_content":"preview","format":"webm"})");
        QCOMPARE(request.header("Content-Type"), "application/json");
        QCOMPARE(request.header("Accept"), "application/json");
        QCOMPARE(request.header("Authorization"), "Token tok123456");
    }

    // Without a stored token no Authorization goes out at all.
    void withoutToken() {
        // Replaces the store with the token that init() installed. It has to happen before the
        // transfer starts.
        m_store = installRecordingStore();
        const QString path = writeFile(u"g.webm"_s, patternBytes(10));
        m_server.setFallback(accepted());
        ChunkTransfer transfer(u"/way/upload/"_s, 1000);
        Sending sending;
        runSend(&transfer, previewFile(path), &sending);
        QTRY_VERIFY(sending.done());
        // Chunks and completion alike must go without the header; an empty token must not be sent
        // in its place.
        for (const RecordedRequest &r : m_server.requests(kPath))
            QVERIFY(!r.hasHeader("Authorization"));
    }

private:
    // Gives an empty path if the file could not be opened or written in full. The file is closed
    // on return, so its bytes are written out before a transfer opens it.
    QString writeFile(const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Rows of one case use the same name, so an earlier and longer file has to be cut to
        // nothing first.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return path;
    }

    ScriptedServer m_server;
    RecordingSettingsStore *m_store = nullptr;
    // Shared by all the cases and removed with the test object, so files of earlier cases are
    // still there when later ones run.
    QTemporaryDir m_dir;
};

LORVANS_TEST_GUILESS_MAIN(ChunkTransferTest)
#include "tst_chunktransfer.moc"
