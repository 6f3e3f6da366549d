// The one-shot unauthenticated GET: answers, wrapping, failures and snack bars.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ExceptionText.h"
#include "api/Notices.h"
#include "api/OpenGet.h"
#include "theme/SnackBar.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

using namespace TestSupport;

namespace {

// Builds the envelope expected around a list that succeeds and around whatever a failure carries:
// info is open_get, data is the payload, log is an empty text. With it one QJsonObject column in
// answers_data() can hold either outcome. An object answered with 200 stays unwrapped.
QJsonObject wrapped(const QJsonValue &data) {
    return QJsonObject{{QStringLiteral("info"), QStringLiteral("open_get")},
                       {QStringLiteral("data"), data},
                       {QStringLiteral("log"), QString()}};
}

} // namespace

// The tests call open_get, wait for its result and check what it leaves behind: the value or error
// returned, the snack bar text and the request a scripted server recorded. Qt Test feeds answers()
// from answers_data() by name and runs init() and cleanup() around every row, so a row starts with
// a reset server and new widgets.
class OpenGetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void fullUrlGoesThereWithoutToken();
    void transportFailure();

private:
    ScriptedServer m_server;
    QWidget *m_root = nullptr;
};

void OpenGetTest::initTestCase() {
    ApiFixture::setUpProcess();
    QVERIFY(ApiFixture::startServer(m_server));
}

void OpenGetTest::init() {
    ApiFixture::resetServer(m_server);
    // A token is stored on purpose: without one, the missing Authorization header in
    // fullUrlGoesThereWithoutToken() would prove nothing.
    installRecordingStore({{QStringLiteral("token"), QStringLiteral("secret")}});
    m_root = new QWidget;
    // The host is new for each row, so a text left by an earlier row can neither satisfy nor spoil
    // the snack bar checks.
    scaffoldMessengerKey = new SnackBarHost(m_root);
    // The root's hook: what the request layer must tell the user shows as a snack bar.
    Notices::setHook([](const QString &text, int seconds) { ShowSnackBar(text, seconds); });
}

void OpenGetTest::cleanup() {
    delete m_root;
    m_root = nullptr;
}

// An empty snackBar column means that no bar may appear. In these rows the 4xx answers raise one,
// while the 5xx answers and the unreadable 200 fail without it.
void OpenGetTest::answers_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QJsonObject>("expected"); // the object, or the failure's message
    QTest::addColumn<QString>("snackBar");

    const QString other = QStringLiteral("Необработанное исключение");
    const QJsonObject place{{QStringLiteral("lat"), QStringLiteral("55.7")},
                            {QStringLiteral("lon"), QStringLiteral("37.6")}};
    const QJsonArray places{place, place};
    QTest::newRow("200 object") << ScriptedAnswer::json(200, place) << true << place << QString();
    QTest::newRow("200 list") << ScriptedAnswer::json(200, places) << true << wrapped(places) << QString();
    // The detail in the body is dropped here: both the error and the snack bar carry the general
    // text.
    QTest::newRow("404") << ScriptedAnswer::json(
                                404, QJsonObject{{QStringLiteral("detail"), QStringLiteral("gone")}})
                         << false << wrapped(other) << other;
    const QString badAnswer = QStringLiteral("была вызвана неверным кодом статуса.");
    QTest::newRow("400 JSON text") << ScriptedAnswer::json(400, QStringLiteral("Bad query")) << false
                                   << wrapped(QStringLiteral("Bad query")) << QStringLiteral("Bad query");
    // A body that is not JSON at all (a proxy's page) is never shown.
    QTest::newRow("400 bare text") << ScriptedAnswer::text(400, "<h1>Bad query</h1>") << false
                                   << wrapped(badAnswer) << badAnswer;
    const QJsonObject slowDown{{QStringLiteral("detail"), QStringLiteral("slow down")}};
    // The error keeps the object itself, wrapped, while the snack bar gets it flattened to one
    // line without quotes.
    QTest::newRow("429 object") << ScriptedAnswer::json(429, slowDown) << false << wrapped(slowDown)
                                << QStringLiteral("{detail: slow down}");
    QTest::newRow("500 error record")
        << ScriptedAnswer::json(500, QJsonObject{{QStringLiteral("log"), QStringLiteral("trace")},
                                                 {QStringLiteral("info"), QStringLiteral("down")}})
        << false
        << wrapped(QJsonObject{{QStringLiteral("info"), QStringLiteral("down")},
                               {QStringLiteral("log"), QStringLiteral("trace")}})
        << QString();
    QTest::newRow("502 JSON text") << ScriptedAnswer::json(502, QStringLiteral("Bad gateway")) << false
                                   << wrapped(QStringLiteral("Bad gateway")) << QString();
    QTest::newRow("502 bare text") << ScriptedAnswer::text(502, "Bad gateway") << false << wrapped(badAnswer)
                                   << QString();
    // Status 200 is not enough: a body that cannot be read as JSON makes a failure, and the error
    // still carries 200 as its status code.
    QTest::newRow("200 text") << ScriptedAnswer::text(200, "<html>") << false << wrapped(badAnswer)
                              << QString();
}

void OpenGetTest::answers() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, succeeds);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, snackBar);
    m_server.enqueue(answer);
    // Expected log lines have to be registered before the call that prints them. Qt Test fails a
    // row whose registered message never comes, so this also checks the logging; a 404 must print
    // a second line.
    QTest::ignoreMessage(QtInfoMsg, " ------- open_get");
    if (answer.status == 404)
        QTest::ignoreMessage(QtInfoMsg, "is 404 _get");
    const auto result = ApiFixture::awaitTask(open_get(QStringLiteral("/stpage/get?id=4")));
    QVERIFY(result.has_value());
    QCOMPARE(result->hasValue(), succeeds);
    if (succeeds) {
        QCOMPARE(result->value(), expected);
    } else {
        QCOMPARE(result->error().message, expected);
        QCOMPARE(result->error().statusCode, std::optional<int>(answer.status));
        QVERIFY(!result->error().transport);
    }
    // An absence cannot be waited for, so pending events run once before the text is compared with
    // an empty one. An expected text is polled for instead.
    if (snackBar.isEmpty()) {
        QCoreApplication::processEvents();
        QCOMPARE(scaffoldMessengerKey->currentText(), QString());
    } else {
        QVERIFY(waitUntil([&] { return scaffoldMessengerKey->currentText() == snackBar; }));
    }
    // If nothing arrived, value(0) gives a default record, so a lost request fails the comparison
    // below instead of reading past the end of the list.
    const RecordedRequest r = m_server.requests(QStringLiteral("/api/stpage/get")).value(0);
    QCOMPARE(r.rawQuery, QByteArrayLiteral("id=4"));
}

void OpenGetTest::fullUrlGoesThereWithoutToken() {
    // A second server listens on its own port, which makes it another origin than m_server.
    ScriptedServer places;
    QVERIFY(places.listen());
    places.enqueue(ScriptedAnswer::json(200, QJsonArray{}));
    const auto result = ApiFixture::awaitTask(open_get(
        places.origin() + QStringLiteral("/search?q=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&format=json")));
    QVERIFY(result && result->hasValue());
    QCOMPARE(result->value(), wrapped(QJsonArray{}));
    QCOMPARE(places.requests().size(), 1);
    const RecordedRequest r = places.requests().first();
    QCOMPARE(r.path, QStringLiteral("/search"));
    // The query went out percent-encoded and must decode to the word in one step; encoding it
    // twice would leave the percent signs in the value.
    QCOMPARE(r.queryItems().value(0),
             (std::pair<QString, QString>(QStringLiteral("q"), QStringLiteral("Москва"))));
    QVERIFY(!r.hasHeader("Authorization"));
    QCOMPARE(QString::fromUtf8(r.header("User-Agent")), ApiFixture::expectedUserAgent());
    QCOMPARE(r.header("Accept"), QByteArrayLiteral("application/json"));
    QCOMPARE(m_server.requests().size(), 0);
}

void OpenGetTest::transportFailure() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // The system picked a free port, and after this close nobody listens on it, so connecting is
    // refused at once instead of timing out.
    closed.close();
    const auto result = ApiFixture::awaitTask(open_get(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    QVERIFY(result && !result->hasValue());
    QVERIFY(result->error().transport);
    QCOMPARE(result->error().transport->kind, TransportErrorKind::connectionError);
    QCOMPARE(result->error().text(), ExceptionText::transportText(TransportErrorKind::connectionError));
    // No answer came, so there is no status code. The failing rows of answers() check the opposite
    // pair: a status code and no transport error.
    QVERIFY(!result->error().statusCode);
}

LORVANS_TEST_MAIN(OpenGetTest)
#include "tst_openget.moc"
