// What the request machines make of requests that get no proper answer:
// time-outs, certificates, refused and broken connections.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"
#include "api/HttpClient.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace std::chrono_literals;
using ApiFixture::StateLog;

namespace {

// The state a request without a usable answer must end in: the text for its kind and no status
// code. Tests compare whole states, so a status that slips in fails them too.
ApiState transportError(TransportErrorKind kind) {
    return ApiErrorState{ExceptionText::transportText(kind), std::nullopt};
}

// Starts the request of the named machine and returns it.
std::unique_ptr<ApiBloc> startRequest(const QString &machine, const QString &path) {
    // The name picks both the machine and the type of event it takes. Registration has no test of
    // its own at the end, so a name that matches none of the three branches also starts a
    // registration.
    if (machine == QStringLiteral("post")) {
        auto bloc = std::make_unique<ApiPostBloc>();
        bloc->add(ApiPostEvent(path));
        return bloc;
    }
    if (machine == QStringLiteral("get")) {
        auto bloc = std::make_unique<ApiGetBloc>();
        bloc->add(ApiGetEvent(path));
        return bloc;
    }
    // Sign-in and registration events take no path, so the path argument goes unused from here on.
    // receiveTimeout queues its answer without a path, which suits all four machines.
    if (machine == QStringLiteral("login")) {
        auto bloc = std::make_unique<ApiLoginBloc>();
        bloc->add(ApiLoginEvent(QStringLiteral("u"), QStringLiteral("p")));
        return bloc;
    }
    auto bloc = std::make_unique<ApiRegBloc>();
    bloc->add(ApiRegisterEvent(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("p"),
                               QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("RU")));
    return bloc;
}

// A body as a server sends it with Content-Encoding: deflate (a zlib stream).
QByteArray deflated(const QByteArray &data) {
    // The length qCompress writes first takes four bytes; what follows them is the zlib stream
    // that HTTP calls deflate. With the four bytes left in, a client could not inflate the body.
    return qCompress(data, 9).mid(4); // qCompress puts the length in front
}

} // namespace

class TransportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiveTimeout_data();
    void receiveTimeout();
    void connectTimeout();
    void replyDeletedUnfinished();
    void selfSignedCertificateIsRefused();
    void brokenAnswerIsNotAnAnswer();
    void overCompressedAnswerIsRefusedInOneLine();

private:
    ScriptedServer m_server;
};

void TransportTest::initTestCase() {
    ApiFixture::setUpProcess();
    QVERIFY(ApiFixture::startServer(m_server));
}

void TransportTest::init() {
    installRecordingStore();
    ErrorLog::resetLastReport();
    ApiFixture::resetServer(m_server);
}

// Qt Test runs this after a failed test as well, so the 150 ms limits set by the two time-out
// tests never reach the test that follows.
void TransportTest::cleanup() {
    ApiTransport::setTimeouts({});
}

void TransportTest::receiveTimeout_data() {
    QTest::addColumn<QString>("machine");
    for (const char *m : {"post", "get", "login", "register"})
        QTest::newRow(m) << QString::fromLatin1(m);
}

void TransportTest::receiveTimeout() {
    QFETCH(QString, machine);
    // A server that takes the request and never answers.
    ApiTransport::setTimeouts({5000ms, 150ms});
    m_server.enqueue(ScriptedAnswer::never());
    const auto bloc = startRequest(machine, QStringLiteral("/silent"));
    // The wait of 4 s is shorter than the 5 s connect limit, so an error seen in time can only
    // come from the 150 ms receive limit.
    QVERIFY(waitUntil([&] { return bloc->state().is<ApiErrorState>(); }, 4000));
    QCOMPARE(bloc->state(), transportError(TransportErrorKind::receiveTimeout));
    // A request at the server shows that the connection stood and that it was the answer that
    // failed to come.
    QVERIFY(!m_server.requests().isEmpty());
}

void TransportTest::connectTimeout() {
    // A peer that accepts the connection but never completes the TLS handshake.
    ScriptedServer mute;
    mute.setSilent(true);
    QVERIFY(mute.listen());
    ApiTransport::setTimeouts({150ms, 5000ms});
    ApiGetBloc get;
    // The https scheme makes the client open a TLS handshake, which the silent peer leaves
    // unanswered. The limits are the reverse of those in receiveTimeout: 150 ms to connect, 5 s to
    // receive.
    get.add(ApiGetEvent(QStringLiteral("https://127.0.0.1:%1/api/x").arg(mute.port())));
    QVERIFY(waitUntil([&] { return get.state().is<ApiErrorState>(); }, 4000));
    QCOMPARE(get.state(), transportError(TransportErrorKind::connectionTimeout));
    // Exactly one connection: the peer was reached, and the time-out did not lead to a second
    // attempt.
    QCOMPARE(mute.connectionCount(), 1);
}

namespace {
// Parameters, unlike lambda captures, live in the coroutine frame.
QCoro::Task<> sendTransportInto(QString url, std::shared_ptr<std::optional<HttpResult>> out) {
    ApiCall call;
    call.method = QByteArrayLiteral("GET");
    call.url = QUrl(url);
    QCoro::Task<HttpResult> sending = ApiTransport::send(std::move(call));
    *out = co_await sending;
}
} // namespace

void TransportTest::replyDeletedUnfinished() {
    // The network client drops a request it has not finished (as it does when it goes at the
    // end of a run): the send ends at once with a cancel instead of waiting for good.
    m_server.enqueue(ScriptedAnswer::never());
    auto result = std::make_shared<std::optional<HttpResult>>();
    sendTransportInto(m_server.origin() + QStringLiteral("/api/never"), result);
    QVERIFY(waitUntil([&] { return !m_server.requests().isEmpty(); }));
    // Replies of earlier cases may still wait for their deletion.
    QList<QNetworkReply *> replies = HttpClient::manager().findChildren<QNetworkReply *>();
    replies.removeIf([](QNetworkReply *r) { return r->url().path() != QStringLiteral("/api/never"); });
    QCOMPARE(replies.size(), 1);
    QVERIFY(!result->has_value());
    delete replies.first();
    QVERIFY(result->has_value());
    QVERIFY(!**result);
    QCOMPARE((*result)->error().kind, TransportErrorKind::cancel);
}

void TransportTest::selfSignedCertificateIsRefused() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess openssl;
    // The certificate names the IP address because the client also checks the host. Without that
    // entry the second half of the test would be refused even with the certificate trusted. The
    // key is written without a passphrase, since QSslKey is given none below.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem"))});
    // This is also false when openssl cannot be started, so the test needs that program on the
    // path.
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile certFile(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    QVERIFY(certFile.open(QIODevice::ReadOnly));
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!cert.isNull());
    QVERIFY(!key.isNull());

    QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
    serverTls.setLocalCertificate(cert);
    serverTls.setPrivateKey(key);
    // This concerns the server's end alone: it asks the client for no certificate. The client's
    // check of the server is untouched.
    serverTls.setPeerVerifyMode(QSslSocket::VerifyNone);
    ScriptedServer tls;
    QVERIFY(tls.listenTls(serverTls));
    tls.setFallback(ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("secure"), true}}));
    const QString url = tls.origin() + QStringLiteral("/api/way/all");

    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(url));
    // Each request adds two states, the waiting one and its outcome. The log is not cleared
    // between the two requests, so the second one is awaited as state 4.
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), transportError(TransportErrorKind::badCertificate));
    // The refusal falls within the handshake, before any HTTP is sent, so the server has seen no
    // request.
    QCOMPARE(tls.requests().size(), 0);

    // The same server is fine once its certificate is trusted: the refusal was the certificate's.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // Cached connections keep the configuration they were made with.
    HttpClient::manager().clearConnectionCache();
    get.add(ApiGetEvent(url));
    const bool answered = log.waitFor(4);
    // The default configuration belongs to the whole process. It is put back before the result is
    // checked, because a failed QVERIFY returns at once and would leave the certificate trusted
    // for later tests.
    QSslConfiguration::setDefaultConfiguration(original);
    HttpClient::manager().clearConnectionCache();
    QVERIFY(answered);
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("secure"), true}}}));
    QCOMPARE(tls.requests().size(), 1);
}

void TransportTest::brokenAnswerIsNotAnAnswer() {
    // The status line arrives, then the connection drops halfway through the body.
    ScriptedAnswer broken;
    // The header promises 100 bytes and only 12 follow. The 200 has arrived by then, yet the
    // expected state carries no status code.
    broken.raw =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"data\": [1,";
    m_server.enqueue(broken);
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/way/all")));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), transportError(TransportErrorKind::connectionError));
}

// A page that inflates far beyond Qt's decompression safety check (a zip bomb, or a server
// that sends absurd pages) is refused: one short console line, never the compressed bytes.
void TransportTest::overCompressedAnswerIsRefusedInOneLine() {
    QByteArray json = "{\"data\": \"";
    json += QByteArray(120 * 1024 * 1024, 'a');
    json += "\"}";
    ScriptedAnswer bomb;
    bomb.status = 200;
    bomb.body = deflated(json);
    // Deflate shrinks data about 1032 to 1 at best, so 120 MiB of one letter comes to roughly
    // 122,000 bytes, well inside these bounds.
    QVERIFY(bomb.body.size() > 1000 && bomb.body.size() < 1'000'000);
    bomb.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    bomb.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("deflate")});

    for (const QString &machine : {QStringLiteral("get"), QStringLiteral("post")}) {
        m_server.enqueue(bomb);
        QStringList console;
        // A Qt message handler is a plain function pointer, so the lambda may capture nothing. It
        // reaches this round's list through a static pointer, which is set anew for each machine.
        static QStringList *sink = nullptr;
        sink = &console;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { sink->append(text); });
        const auto bloc = startRequest(machine, QStringLiteral("/way/all"));
        const bool ended = waitUntil([&] { return bloc->state().is<ApiErrorState>(); }, 8000);
        // The handler goes back before any check can return early; otherwise it would go on
        // writing to a list that no longer exists.
        qInstallMessageHandler(previous);
        QVERIFY2(ended, qPrintable(machine + u": " + console.join(u"\n").left(300) + u" state " +
                                   QString::number(int(bloc->state().kind()))));
        QCOMPARE(bloc->state(), transportError(TransportErrorKind::badResponse));
        for (const QString &line : std::as_const(console)) {
            // A line that fails here may hold raw bytes, so it is shown as hex. The loop below
            // catches a short line that still carries unprintable bytes.
            QVERIFY2(line.size() < 300, qPrintable(line.left(300).toUtf8().toHex()));
            for (const QChar c : line)
                QVERIFY2(c.isPrint() || c == u'\n', qPrintable(machine + u": " + line.left(100)));
        }
    }
}

LORVANS_TEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
