// What the request machines make of requests that get no proper answer:
// time-outs, certificates, refused and broken connections.

#include "ApiFixture.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;
using namespace std::chrono_literals;
using ApiFixture::StateLog;

namespace {

ApiState transportError(TransportErrorKind kind) {
    return ApiErrorState{ExceptionText::kuvExceptionTextError(kind), std::nullopt};
}

// Starts the request of the named machine and returns it.
std::unique_ptr<ApiBloc> startRequest(const QString &machine, const QString &path) {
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
    void selfSignedCertificateIsRefused();
    void brokenAnswerIsNotAnAnswer();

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
    QVERIFY(waitUntil([&] { return bloc->state().is<ApiErrorState>(); }, 4000));
    QCOMPARE(bloc->state(), transportError(TransportErrorKind::receiveTimeout));
    QVERIFY(!m_server.requests().isEmpty());
}

void TransportTest::connectTimeout() {
    // A peer that accepts the connection but never completes the TLS handshake.
    ScriptedServer mute;
    mute.setSilent(true);
    QVERIFY(mute.listen());
    ApiTransport::setTimeouts({150ms, 5000ms});
    ApiGetBloc get;
    get.add(ApiGetEvent(QStringLiteral("https://127.0.0.1:%1/api/x").arg(mute.port())));
    QVERIFY(waitUntil([&] { return get.state().is<ApiErrorState>(); }, 4000));
    QCOMPARE(get.state(), transportError(TransportErrorKind::connectionTimeout));
    QCOMPARE(mute.connectionCount(), 1);
}

void TransportTest::selfSignedCertificateIsRefused() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem"))});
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
    serverTls.setPeerVerifyMode(QSslSocket::VerifyNone);
    ScriptedServer tls;
    QVERIFY(tls.listenTls(serverTls));
    tls.setFallback(ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("secure"), true}}));
    const QString url = tls.origin() + QStringLiteral("/api/way/all");

    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(url));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), transportError(TransportErrorKind::badCertificate));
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
    QSslConfiguration::setDefaultConfiguration(original);
    HttpClient::manager().clearConnectionCache();
    QVERIFY(answered);
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("secure"), true}}}));
    QCOMPARE(tls.requests().size(), 1);
}

void TransportTest::brokenAnswerIsNotAnAnswer() {
    // The status line arrives, then the connection drops halfway through the body.
    ScriptedAnswer broken;
    broken.raw =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"data\": [1,";
    m_server.enqueue(broken);
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/way/all")));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), transportError(TransportErrorKind::connectionError));
}

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
