// The file transfers' own connection against servers on the wire: answers at once, slowly,
// in pieces, chunked, up to the close, broken, malformed, coded, too large and redirected;
// stalls past the time-out; kept-alive reuse, servers that close after each answer or drop
// a kept-alive connection; cancelling; certificates; progress; which calls it carries.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ChunkConnection.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace TestSupport;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
namespace LORVANS_UNITY_ID {

// A server that reads one request at a time and writes its answer as the given pieces, a
// pause between them, then closes the connection or keeps it.
class PieceServer : public QObject {
public:
    // An answer as it goes onto the wire. The pause follows each piece, the last one included, so
    // with close set the connection ends pauseMs after the last bytes. An empty list of pieces
    // with close set drops the connection without a byte of answer.
    struct Script {
        QList<QByteArray> pieces;
        int pauseMs = 0;
        bool close = false;
    };

    // The port is left to the system, so origin() is only of use once this has returned true. One
    // newConnection signal may stand for several waiting sockets, hence the loop.
    bool listen() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Counted as connections are accepted, whether or not a request follows, so a test
                // can tell a reused connection from a new one.
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString origin() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    void enqueue(Script script) { m_scripts.append(std::move(script)); }

    // Whole requests, head and body as they arrived, in the order they were completed across all
    // connections.
    QList<QByteArray> requests;
    int connections = 0;

private:
    // Called for each arrival of bytes. It returns until the buffer holds a whole request, then
    // records it and starts the next script. With no script left the request is still recorded,
    // but the client gets no answer and the connection stays open.
    void read(QTcpSocket *socket) {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // The blank line ends the head. Until it has come, the length of the body is unknown and
        // the bytes stay in the buffer.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        // The name is compared in lower case as header names ignore case. It takes 15 characters
        // with its colon, and trimmed() removes the space before the number and the \r that
        // splitting at \n leaves. Without such a line the length stays 0.
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's \r\n\r\n. With the head ending at 200 and a length of 15, the
        // request is whole at 219 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        requests.append(buffer.left(end + 4 + length));
        // Only this request is taken out, so bytes of a following one stay for the next read.
        buffer.remove(0, end + 4 + length);
        if (m_scripts.isEmpty())
            return;
        write(socket, m_scripts.takeFirst(), 0);
    }
    // Writes the piece at index `at` and calls itself through a timer for the next one, so the
    // event loop runs between pieces and client and server can share one thread. The QPointer
    // turns null when the socket is deleted, which may happen during a pause if the client hangs
    // up.
    void write(QPointer<QTcpSocket> socket, Script script, int at) {
        if (!socket)
            return;
        if (at == script.pieces.size()) {
            // disconnectFromHost() sends what is still waiting to be written before it closes, so
            // the last piece isn't cut off.
            if (script.close)
                socket->disconnectFromHost();
            return;
        }
        socket->write(script.pieces.at(at));
        // Pushes the piece out now rather than on the next turn of the event loop, so that pieces
        // are less likely to be joined into one write.
        socket->flush();
        // With `this` as the context, a pending step is dropped when the server is destroyed at
        // the end of a test.
        QTimer::singleShot(script.pauseMs, this,
                           [this, socket, script, at] { write(socket, script, at + 1); });
    }

    QTcpServer m_server;
    // Used up one per request in the order queued, whichever connection the request comes over.
    QList<Script> m_scripts;
    // One buffer per socket, since a request may come in several reads and connections must not
    // mix their bytes.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// An upload-like call with a ready-made body. It sets neither Host nor Content-Length: the answers
// test expects the connection to add both. One value serves for both time-outs, so a test need not
// care which of the two applies.
ApiCall chunkCall(const QString &origin, const QByteArray &body, std::chrono::milliseconds timeout = 5s) {
    ApiCall call;
    call.method = "PATCH";
    call.url = QUrl(origin + u"/api/way/upload/"_s);
    call.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    call.headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data; boundary=b")});
    call.rawBody = body;
    call.timeouts = std::make_pair(timeout, timeout);
    return call;
}

// Starts the call and returns at its first wait, since a QCoro task runs at once without being
// awaited. The result is written through `out` when the call ends, so an empty optional means the
// call is still waiting. The tests that end a call from outside use this directly.
QCoro::Task<> runSend(ChunkConnection *connection, ApiCall call, std::optional<HttpResult> *out,
                      QObject *context = nullptr) {
    QCoro::Task<HttpResult> sending = connection->send(std::move(call), context);
    *out = co_await sending;
}

// One call to its end.
HttpResult sendOne(ChunkConnection &connection, ApiCall call) {
    // Stays empty until runSend has a result. An error counts as a result too, so the wait below
    // ends on either.
    std::optional<HttpResult> out;
    runSend(&connection, std::move(call), &out);
    // The 20 s are well above the 5 s default time-out, so a call that ends by its own limit is
    // reported as such. One that never ends shows as an `unknown` error instead of hanging the
    // test.
    if (!waitUntil([&] { return out.has_value(); }, 20000))
        return Unexpected(TransportError{TransportErrorKind::unknown, u"no result in time"_s});
    return std::move(*out);
}

// What went wrong, for a failed check's message (nothing when the call was answered).
QString problem(const HttpResult &result) {
    // An answered result has no error to read, so that case has to be told apart first.
    return result ? QString() : result.error().description;
}

// Exactly 15 bytes long, which the Content-Length values of 15 and the chunk sizes in the answers
// rely on. Change them together.
const QByteArray kAccepted = R"({"data":"True"})";

// Each header in `extra` must bring its own \r\n, because the one added here is the blank line
// that ends the head. With an empty `extra` the head tells no length, so the body runs up to the
// close.
QByteArray answerHead(const QByteArray &extra) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extra + "\r\n";
}

// Cuts the text into pieces of `size` bytes, which must be above zero for the loop to end. The
// last piece is shorter when the text doesn't divide evenly, as mid() stops at the end.
QList<QByteArray> inPieces(const QByteArray &text, qsizetype size) {
    QList<QByteArray> out;
    for (qsizetype at = 0; at < text.size(); at += size)
        out.append(text.mid(at, size));
    return out;
}

} // namespace LORVANS_UNITY_ID
} // namespace

// The macro specialises a Qt template, so it has to stand outside the namespaces. It lets a Script
// be a column of test data.
Q_DECLARE_METATYPE(LORVANS_UNITY_ID::PieceServer::Script)

class ChunkConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before all tests. If listening fails here, Qt Test runs none of them.
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
    }
    // Runs before each test and each data row, so answers queued by one row don't reach the next.
    // The fallback serves requests for which a test has queued nothing, such as the repeated one
    // in droppedConnection().
    void init() {
        ApiFixture::resetServer(m_server);
        m_server.setFallback(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"True"_s}}));
    }

    // How an answer is written, and what it reads as: a status and body, or the kind of failure.
    void answers_data() {
        using Script = LORVANS_UNITY_ID::PieceServer::Script;
        using LORVANS_UNITY_ID::answerHead;
        using LORVANS_UNITY_ID::kAccepted;
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("status");      // 0: a failure is expected
        QTest::addColumn<QByteArray>("body"); // as it reads
        QTest::addColumn<int>("failure");     // TransportErrorKind when status is 0
        const QByteArray whole = answerHead("Content-Length: 15\r\n") + kAccepted;
        QTest::newRow("at once") << Script{{whole}} << 200 << kAccepted << 0;
        // Every line end, name and number of the head is split across writes, so a parser that
        // expects whole lines in one read would fail here.
        QTest::newRow("a byte at a time")
            << Script{LORVANS_UNITY_ID::inPieces(whole, 1), 1} << 200 << kAccepted << 0;
        QTest::newRow("head and body apart, slowly")
            << Script{{answerHead("Content-Length: 15\r\n"), kAccepted}, 300} << 200 << kAccepted << 0;
        // The first chunk has 5 bytes, {"dat, and the second has a in hex, so 10 bytes, with an
        // extension after the semicolon that must be skipped: 15 in all. Pieces of three bytes cut
        // through sizes, line ends and data alike.
        QTest::newRow("chunked, in pieces of three bytes")
            << Script{LORVANS_UNITY_ID::inPieces(answerHead("Transfer-Encoding: chunked\r\n") +
                                                     "5\r\n{\"dat\r\na;x=1\r\na\":\"True\"}\r\n0\r\n\r\n",
                                                 3),
                      1}
            << 200 << kAccepted << 0;
        // The interim head and the real answer come in one write, so the bytes after the 100 must
        // be kept and read as a new head.
        QTest::newRow("interim answer first")
            << Script{{"HTTP/1.1 100 Continue\r\n\r\n" + whole}} << 200 << kAccepted << 0;
        // With neither a length nor chunks, the close is the proper end of the body and not a
        // failure, unlike in the row that breaks off below.
        QTest::newRow("up to the close")
            << Script{{answerHead({}), kAccepted}, 5, true} << 200 << kAccepted << 0;
        QTest::newRow("a refusal is an answer")
            << Script{{"HTTP/1.1 400 Bad Request\r\nContent-Length: 15\r\n\r\n" + kAccepted}} << 400
            << kAccepted << 0;
        // Nothing is expected to be fetched from the Location: the 302 comes back with its own
        // body, and the server sees a single request.
        QTest::newRow("a redirect is not followed")
            << Script{{"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: "
                       "2\r\n\r\n{}"}}
            << 302 << QByteArray("{}") << 0;
        // 8 of the 100 declared bytes come before the close, so the short body must not pass for a
        // whole one.
        QTest::newRow("broken halfway through the body")
            << Script{{answerHead("Content-Length: 100\r\n") + "{\"data\":"}, 5, true} << 0 << QByteArray()
            << int(TransportErrorKind::connectionError);
        // This is the first request on a new connection, so the drop is a failure at once and the
        // request isn't sent a second time.
        QTest::newRow("closed before any answer")
            << Script{{}, 0, true} << 0 << QByteArray() << int(TransportErrorKind::connectionError);
        QTest::newRow("not HTTP") << Script{{"hello there\r\n\r\n"}} << 0 << QByteArray()
                                  << int(TransportErrorKind::badResponse);
        QTest::newRow("a header line without a name")
            << Script{{"HTTP/1.1 200 OK\r\n: x\r\nContent-Length: 0\r\n\r\n"}} << 0 << QByteArray()
            << int(TransportErrorKind::badResponse);
        // The two values leave the end of the body open, so the answer is refused rather than read
        // by one of them.
        QTest::newRow("two lengths that differ")
            << Script{{answerHead("Content-Length: 15\r\nContent-Length: 3\r\n") + kAccepted}} << 0
            << QByteArray() << int(TransportErrorKind::badResponse);
        // The body is plain text in truth: the header alone is enough for the refusal.
        QTest::newRow("a coded body")
            << Script{{answerHead("Content-Encoding: gzip\r\nContent-Length: 15\r\n") + kAccepted}} << 0
            << QByteArray() << int(TransportErrorKind::badResponse);
        // No body follows and the connection stays open, so the refusal has to come from the
        // declared length; waiting for the body would end in a time-out instead. The number
        // doesn't fit in 32 bits, so a narrower type would misread it.
        QTest::newRow("declared past the limit") << Script{{answerHead("Content-Length: 9000000000\r\n")}}
                                                 << 0 << QByteArray() << int(TransportErrorKind::badResponse);
        // The size is hex: 900000 is 9 * 16^5 = 9437184 bytes, or 9 MiB. As above, the size line
        // alone must end the call.
        QTest::newRow("chunked past the limit")
            << Script{{answerHead("Transfer-Encoding: chunked\r\n") + "900000\r\n"}} << 0 << QByteArray()
            << int(TransportErrorKind::badResponse);
        QTest::newRow("a chunk size that is no number")
            << Script{{answerHead("Transfer-Encoding: chunked\r\n") + "zz\r\n"}} << 0 << QByteArray()
            << int(TransportErrorKind::badResponse);
        // 70 KiB of one header with no line end. The server neither goes on nor closes, so only a
        // limit on the size of the head can end this as a bad response.
        QTest::newRow("a head without end") << Script{{"HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'a')}}
                                            << 0 << QByteArray() << int(TransportErrorKind::badResponse);
    }
    void answers() {
        QFETCH(LORVANS_UNITY_ID::PieceServer::Script, script);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        LORVANS_UNITY_ID::PieceServer server;
        QVERIFY(server.listen());
        server.enqueue(script);
        ChunkConnection connection;
        const QByteArray sent = "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--b--\r\n";
        const HttpResult result =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(server.origin(), sent));
        // One request in every row, the failing ones too: nothing is repeated and no redirect is
        // followed.
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        QVERIFY2(request.startsWith("PATCH /api/way/upload/ HTTP/1.1\r\nHost: 127.0.0.1:"),
                 request.constData());
        QVERIFY(
            request.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(sent.size()) + "\r\n")));
        // The body follows the blank line directly and is the last thing sent, unchanged.
        QVERIFY(request.endsWith(QByteArray("\r\n\r\n" + sent)));
        if (status == 0) {
            QVERIFY2(!result,
                     result ? qPrintable(ApiTransport::jsonText(result.value().body.toObject())) : "");
            // The kind is compared as an int because the data column holds one.
            QCOMPARE(int(result.error().kind), failure);
            return;
        }
        QVERIFY2(result, qPrintable(LORVANS_UNITY_ID::problem(result)));
        QCOMPARE(result.value().statusCode, status);
        // The expected bytes go through the transport's own decoding, so both sides are compared
        // as JSON values and not as text.
        QCOMPARE(result.value().body, ApiTransport::decodeBody(body));
    }

    // An answer at once, one slower than nothing but within the limit, and one that never
    // comes: the last ends at the time-out, not before and not much after.
    void timeouts_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("answered");
        QTest::newRow("at once") << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}) << true;
        ScriptedAnswer slow = ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}});
        // Well below the 1500 ms the test allows.
        slow.delayMs = 300;
        QTest::newRow("slowly, within the limit") << slow << true;
        QTest::newRow("stalling") << ScriptedAnswer::never() << false;
    }
    void timeouts() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, answered);
        m_server.enqueue(answer);
        ChunkConnection connection;
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = LORVANS_UNITY_ID::sendOne(
            connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "x", 1500ms));
        QCOMPARE(bool(result), answered);
        if (!answered) {
            // Had the call not ended by its own limit, sendOne() would have given the kind
            // `unknown` after 20 s.
            QCOMPARE(result.error().kind, TransportErrorKind::receiveTimeout);
            // 100 ms under the limit, as timers may fire a little early.
            QVERIFY(clock.elapsed() >= 1400);
        }
    }

    // Calls in a row share one connection; a server that closes after each answer gets a new
    // one each time; every call is answered either way.
    void keepAlive_data() {
        QTest::addColumn<bool>("serverCloses");
        QTest::newRow("kept alive") << false;
        QTest::newRow("closed after each answer") << true;
    }
    void keepAlive() {
        QFETCH(bool, serverCloses);
        ScriptedAnswer answer = ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"True"_s}});
        if (serverCloses)
            answer.headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
        m_server.setFallback(answer);
        // The server is shared by all tests, so only the connections added from here on are
        // compared.
        const int before = m_server.connectionCount();
        ChunkConnection connection;
        for (int i = 0; i < 3; ++i) {
            const HttpResult result = LORVANS_UNITY_ID::sendOne(
                connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), QByteArray::number(i)));
            QVERIFY2(result, qPrintable(LORVANS_UNITY_ID::problem(result)));
            QCOMPARE(result.value().statusCode, 200);
        }
        QCOMPARE(m_server.requests().size(), 3);
        QCOMPARE(m_server.requests().at(2).body, "2");
        // Three calls take three connections when the server closes and one when it doesn't. The
        // number is checked at the server and in the connection's own count.
        const int expected = serverCloses ? 3 : 1;
        QCOMPARE(m_server.connectionCount() - before, expected);
        QCOMPARE(connection.connectionsOpened(), expected);
    }

    // Bytes past the end of an answer, with it or after it, are no start of the next one: the
    // next call goes over a new connection and reads its own answer.
    void bytesPastTheAnswer_data() {
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("with the answer") << 0;
        QTest::newRow("after it") << 100;
    }
    void bytesPastTheAnswer() {
        QFETCH(int, pauseMs);
        using LORVANS_UNITY_ID::answerHead;
        using LORVANS_UNITY_ID::kAccepted;
        const QByteArray whole = answerHead("Content-Length: 15\r\n") + kAccepted;
        LORVANS_UNITY_ID::PieceServer server;
        QVERIFY(server.listen());
        // A complete and valid answer with another status, so if it were taken for the second
        // call's answer, that call would read 500 instead of 200.
        const QByteArray stray = "HTTP/1.1 500 Stray\r\nContent-Length: 0\r\n\r\n";
        // With a pause the stray bytes are a piece of their own, sent 100 ms after the answer;
        // without one they are part of the same write.
        server.enqueue(pauseMs > 0 ? LORVANS_UNITY_ID::PieceServer::Script{{whole, stray}, pauseMs}
                                   : LORVANS_UNITY_ID::PieceServer::Script{{whole + stray}});
        // This body differs from the first one, so the second call can't pass by reading the first
        // answer again.
        server.enqueue({{answerHead("Content-Length: 2\r\n") + "{}"}});
        ChunkConnection connection;
        const HttpResult first =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(server.origin(), "a"));
        QVERIFY2(first, qPrintable(LORVANS_UNITY_ID::problem(first)));
        QCOMPARE(first.value().statusCode, 200);
        // The stray bytes come while the connection is idle.
        if (pauseMs > 0)
            expectQuiet(pauseMs * 3);
        const HttpResult second =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(server.origin(), "b"));
        QVERIFY2(second, qPrintable(LORVANS_UNITY_ID::problem(second)));
        QCOMPARE(second.value().statusCode, 200);
        QCOMPARE(second.value().body, QJsonValue(QJsonObject{}));
        QCOMPARE(server.connections, 2);
    }

    // A kept-alive connection the server dropped as the next request came is opened again, once,
    // and the request goes again; on a connection of its own a drop is the call's failure.
    void droppedConnection() {
        ChunkConnection connection;
        m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"True"_s}}));
        // Meets the second call, which goes over the connection the first one left open.
        m_server.enqueue(ScriptedAnswer::dropped());
        QVERIFY(
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "first")));
        const HttpResult again =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "second"));
        QVERIFY2(again, qPrintable(LORVANS_UNITY_ID::problem(again)));
        // The first request, the second one that was dropped, and the second one sent again, which
        // the fallback answers.
        QCOMPARE(m_server.requests().size(), 3);
        QCOMPARE(m_server.requests().at(2).body, "second");
        QCOMPARE(connection.connectionsOpened(), 2);

        // Dropped twice in a row: the second drop, on the new connection, ends the call.
        m_server.enqueue(ScriptedAnswer::dropped());
        // The third call starts on the connection kept from the second. Its first drop leads to a
        // new connection, where the second drop is final.
        m_server.enqueue(ScriptedAnswer::dropped());
        const HttpResult dropped =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "third"));
        QVERIFY(!dropped);
        QCOMPARE(dropped.error().kind, TransportErrorKind::connectionError);
        // Two more than before: the request was repeated once and no more.
        QCOMPARE(m_server.requests().size(), 5);

        // Nobody listening.
        ChunkConnection refused;
        const HttpResult nobody =
            LORVANS_UNITY_ID::sendOne(refused, LORVANS_UNITY_ID::chunkCall(u"http://127.0.0.1:1"_s, "x"));
        QVERIFY(!nobody);
        QCOMPARE(nobody.error().kind, TransportErrorKind::connectionError);
    }

    // The context going away ends the call at once and aborts the request: the next call
    // opens a new connection.
    void cancel() {
        // The 60 s time-outs below are far longer than the test waits, so only the context going
        // away can end this call.
        m_server.enqueue(ScriptedAnswer::never());
        ChunkConnection connection;
        auto context = std::make_unique<QObject>();
        std::optional<HttpResult> out;
        LORVANS_UNITY_ID::runSend(&connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "x", 60s), &out,
                                  context.get());
        // Waits until the request has reached the server, so that the cancel hits a call waiting
        // for its answer and not one still connecting.
        QTRY_COMPARE(m_server.requests().size(), 1);
        QVERIFY(!out);
        context.reset();
        // No event loop runs between the reset and this check, so the call must have ended inside
        // the context's destruction.
        QVERIFY(out.has_value());
        QVERIFY(!*out);
        QCOMPARE(out->error().kind, TransportErrorKind::cancel);
        QVERIFY(LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(m_server.origin(), "y")));
        // The aborted connection isn't used again, as a late answer to the first request could be
        // taken for that of the second.
        QCOMPARE(connection.connectionsOpened(), 2);
    }

    // The connection going away while a call waits ends the call as a cancel.
    void destroyedWhileWaiting() {
        m_server.enqueue(ScriptedAnswer::never());
        auto connection = std::make_unique<ChunkConnection>();
        std::optional<HttpResult> out;
        LORVANS_UNITY_ID::runSend(connection.get(), LORVANS_UNITY_ID::chunkCall(m_server.origin(), "x", 60s),
                                  &out);
        QTRY_COMPARE(m_server.requests().size(), 1);
        // As with the context, the result must be there when the destructor returns. The waiting
        // coroutine holds only a plain pointer to the connection and doesn't touch it after the
        // wait.
        connection.reset();
        QVERIFY(out.has_value());
        QCOMPARE(out->error().kind, TransportErrorKind::cancel);
    }

    // A body of several MiB arrives whole; progress moves forward and ends at its size.
    void largeBodyAndProgress() {
        // The extra 17 bytes keep the size from being a multiple of any usual block size, so the
        // last write is a short one.
        QByteArray body(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        // i * 7 alone would repeat every 256 bytes and could hide lost or swapped blocks. The
        // second term shifts the pattern every 4099 bytes: at i = 4099 the sum is 28694, whose low
        // byte is 22 and not 21.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + i / 4099);
        ApiCall call = LORVANS_UNITY_ID::chunkCall(m_server.origin(), body);
        QList<std::pair<qint64, qint64>> progress;
        // Collected by reference, so the list is declared outside the call and outlives it.
        call.uploadProgress = [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); };
        ChunkConnection connection;
        const HttpResult result = LORVANS_UNITY_ID::sendOne(connection, std::move(call));
        QVERIFY2(result, qPrintable(LORVANS_UNITY_ID::problem(result)));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().body, body);
        // At least two reports, so progress is shown on the way and not just at the end.
        QVERIFY(progress.size() >= 2);
        qint64 last = 0;
        for (const auto &[sent, total] : std::as_const(progress)) {
            // Starting from 0, this also rules out a first report of nothing sent, and any
            // repeated value.
            QVERIFY(sent > last);
            // The total is the body alone, without the request's head.
            QCOMPARE(total, body.size());
            last = sent;
        }
        QCOMPARE(last, body.size());
    }

    // A server whose certificate nobody trusts gets no request; trusted in the default
    // configuration, the same server answers.
    void certificates() {
        QTemporaryDir dir;
        QProcess openssl;
        // Makes a self-signed certificate and an unencrypted key for this run, so the openssl
        // program must be installed. The address is given as a subjectAltName because the client
        // connects to an IP address, and the certificate must name it to match.
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                       u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                       u"-keyout"_s, dir.filePath(u"key.pem"_s), u"-out"_s, dir.filePath(u"cert.pem"_s)});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile certFile(dir.filePath(u"cert.pem"_s));
        QFile keyFile(dir.filePath(u"key.pem"_s));
        QVERIFY(certFile.open(QIODevice::ReadOnly));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(cert);
        serverTls.setPrivateKey(key);
        // The server asks for no client certificate; the check under test is the client's.
        serverTls.setPeerVerifyMode(QSslSocket::VerifyNone);
        ScriptedServer tls;
        QVERIFY(tls.listenTls(serverTls));
        tls.setFallback(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"True"_s}}));

        ChunkConnection untrusting;
        const HttpResult refused =
            LORVANS_UNITY_ID::sendOne(untrusting, LORVANS_UNITY_ID::chunkCall(tls.origin(), "x"));
        QVERIFY(!refused);
        QCOMPARE(refused.error().kind, TransportErrorKind::badCertificate);
        // The handshake must fail before any part of the request is sent, as the body would
        // otherwise reach an unknown server.
        QCOMPARE(tls.requests().size(), 0);

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        // A self-signed certificate is its own issuer, so adding it as an authority is enough to
        // trust the server.
        trusting.addCaCertificate(cert);
        // This applies to the whole process. The connection below is made afterwards so that it
        // starts out with the changed configuration.
        QSslConfiguration::setDefaultConfiguration(trusting);
        ChunkConnection connection;
        const HttpResult first =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(tls.origin(), "a"));
        const HttpResult second =
            LORVANS_UNITY_ID::sendOne(connection, LORVANS_UNITY_ID::chunkCall(tls.origin(), "b"));
        // Put back before the checks, because a failing QVERIFY2 returns at once and would leave
        // the certificate trusted for the tests that follow.
        QSslConfiguration::setDefaultConfiguration(original);
        QVERIFY2(first, qPrintable(LORVANS_UNITY_ID::problem(first)));
        QVERIFY2(second, qPrintable(LORVANS_UNITY_ID::problem(second)));
        QCOMPARE(tls.requests().size(), 2);
        QCOMPARE(tls.requests().at(1).body, "b");
        // Keep-alive holds over TLS as well: the second call needs no new handshake.
        QCOMPARE(connection.connectionsOpened(), 1);
    }

    // Plain and TLS addresses go over a connection of their own unless a proxy is configured,
    // which the shared client speaks to.
    void carries() {
        QVERIFY(ChunkConnection::carries(QUrl(u"http://127.0.0.1:8000/api/way/upload/"_s)));
        QVERIFY(ChunkConnection::carries(QUrl(u"https://example.org/api/way/upload/"_s)));
        QVERIFY(!ChunkConnection::carries(QUrl(u"ftp://example.org/x"_s)));
        // A relative address has neither scheme nor host to connect to.
        QVERIFY(!ChunkConnection::carries(QUrl(u"/api/way/upload/"_s)));
        const QNetworkProxy original = QNetworkProxy::applicationProxy();
        // The proxy is set for the whole process, so the answer is stored and the old proxy put
        // back before the check that might leave the function. Nothing connects to this address;
        // carries() is only asked.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 3128));
        const bool viaProxy = ChunkConnection::carries(QUrl(u"https://example.org/api/way/upload/"_s));
        QNetworkProxy::setApplicationProxy(original);
        QVERIFY(!viaProxy);
    }

private:
    // Listens once for the whole run and is reset by init(). Tests that need control over the
    // exact bytes make a PieceServer of their own.
    ScriptedServer m_server;
};

LORVANS_TEST_GUILESS_MAIN(ChunkConnectionTest)
#include "tst_chunkconnection.moc"
