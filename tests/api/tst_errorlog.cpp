// Error states reported to the server's error log: the record, the headers,
// at most one report a second (decided before anything is sent), failures ignored.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace TestSupport;
using ApiFixture::StateLog;

// Sends error states to a scripted server and reads back the reports it recorded, first straight
// through sendStateLog() and then through the request blocs that reach an error by themselves. The
// time limit runs on a clock the tests own: m_nowUs stands still until a test moves it, so gaps
// are exact and real delays do not count. The server is shared by all tests, while the store, the
// clock and the memory of the last report are renewed before each.
class ErrorLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void record_data();
    void record();
    void headers_data();
    void headers();
    void oncePerSecond_data();
    void oncePerSecond();
    void failedReportStillCounts();
    void burstOfErrorsReportsTheFirst();
    void reportNeverDelaysTheState();
    void pageThatIsNotJsonGoesOnlyToTheLog();

private:
    // Reads the record afresh on each call, so it can be polled while a report is still on its
    // way.
    QList<RecordedRequest> reports() const { return m_server.requests(QStringLiteral("/api/logs/data/")); }

    ScriptedServer m_server;
    // Set anew by init() for each test. Values put in it, such as the token, do not carry over to
    // the next one.
    RecordingSettingsStore *m_store = nullptr;
    // Microseconds, so half a second is 500'000. Moving it forward is how a test lets time pass.
    qint64 m_nowUs = 0;
};

void ErrorLogTest::initTestCase() {
    ApiFixture::setUpProcess();
    QVERIFY(ApiFixture::startServer(m_server));
}

void ErrorLogTest::init() {
    ApiFixture::resetServer(m_server);
    m_store = installRecordingStore();
    // The clock goes back to the same instant before each test. If the last report were
    // remembered, the first report of the next test would count as too early and be skipped.
    ErrorLog::resetLastReport();
    m_nowUs = 1'700'000'000'000'000;
    // The clock function holds a pointer to this test object, which is why cleanup() takes it away
    // again.
    ErrorLog::setClock([this] { return m_nowUs; });
}

void ErrorLogTest::cleanup() {
    ErrorLog::setClock({});
}

// The json text is the message and the status in brackets. A missing status is written as null,
// and an empty message leaves nothing before the comma, as in [, 500].
void ErrorLogTest::record_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<QString>("json");
    QTest::newRow("cancelled") << QStringLiteral("Отмена запроса.") << std::optional<int>()
                               << QStringLiteral("[Отмена запроса., null]");
    QTest::newRow("server text") << QStringLiteral("{detail: Invalid token.}") << std::optional<int>(400)
                                 << QStringLiteral("[{detail: Invalid token.}, 400]");
    QTest::newRow("empty message") << QString() << std::optional<int>(500) << QStringLiteral("[, 500]");
}

void ErrorLogTest::record() {
    QFETCH(QString, message);
    QFETCH(std::optional<int>, status);
    QFETCH(QString, json);
    // The state is a temporary that is gone at the end of this statement, while its report is
    // still on the way, so the report must not depend on it afterwards.
    ApiErrorState{message, status}.sendStateLog();
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));
    const RecordedRequest r = reports().first();
    QCOMPARE(r.method, QByteArrayLiteral("POST"));
    // Compares the whole object, so an additional field fails the test as surely as a wrong one.
    QCOMPARE(r.json(), QJsonValue(QJsonObject{
                           {QStringLiteral("level"), QStringLiteral("ERROR")},
                           {QStringLiteral("type"), QStringLiteral("ApiErrorState")},
                           {QStringLiteral("platform"), QStringLiteral("windows")},
                           {QStringLiteral("json"), json},
                       }));
}

void ErrorLogTest::headers_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("token") << QStringLiteral("abc");
    QTest::newRow("no token") << QString();
}

void ErrorLogTest::headers() {
    QFETCH(QString, token);
    if (!token.isEmpty())
        m_store->values.insert(QStringLiteral("token"), token);
    ApiErrorState{QStringLiteral("x"), 500}.sendStateLog();
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));
    const RecordedRequest r = reports().first();
    QCOMPARE(r.header("Content-Type"), QByteArrayLiteral("application/json"));
    // Without a token the header must be missing altogether, not sent empty.
    QCOMPARE(r.hasHeader("Authorization"), !token.isEmpty());
    if (!token.isEmpty())
        QCOMPARE(r.header("Authorization"), ApiFixture::tokenHeader(token).toUtf8());
    QVERIFY(!r.hasHeader("Accept"));
    // Together with the missing Accept, this shows that reports do not carry the headers expected
    // on the application's ordinary requests.
    QVERIFY(QString::fromUtf8(r.header("User-Agent")) != ApiFixture::expectedUserAgent());
}

// The limit includes its edge: 999'999 microseconds after the last report is too early, 1'000'000
// is late enough.
void ErrorLogTest::oncePerSecond_data() {
    QTest::addColumn<qint64>("gapUs");
    QTest::addColumn<bool>("secondReported");
    QTest::newRow("0.5 s") << qint64(500'000) << false;
    QTest::newRow("just under 1 s") << qint64(999'999) << false;
    QTest::newRow("exactly 1 s") << qint64(1'000'000) << true;
    QTest::newRow("2.5 s") << qint64(2'500'000) << true;
}

void ErrorLogTest::oncePerSecond() {
    QFETCH(qint64, gapUs);
    QFETCH(bool, secondReported);
    ApiErrorState{QStringLiteral("first"), 500}.sendStateLog();
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));
    m_nowUs += gapUs;
    // Has to be announced before the call that logs it. QtTest also fails the test if the message
    // does not come, so this proves the skip as well as silencing it.
    if (!secondReported)
        QTest::ignoreMessage(QtInfoMsg, "Logging skipped: too frequent");
    ApiErrorState{QStringLiteral("second"), 500}.sendStateLog();
    if (secondReported) {
        QVERIFY(waitUntil([&] { return reports().size() == 2; }));
        QCOMPARE(reports().last().json().toObject().value(QStringLiteral("json")).toString(),
                 QStringLiteral("[second, 500]"));
    }
    // A third report right after a skipped one is measured from the first.
    m_nowUs += 1'000'000 - gapUs % 1'000'000;
    // With a gap of 500'000 the clock has just moved on by another 500'000, and with 999'999 by 1,
    // so the third report comes exactly one second after the first. It would be skipped if the
    // second, skipped one had started the second anew.
    if (!secondReported) {
        ApiErrorState{QStringLiteral("third"), 500}.sendStateLog();
        QVERIFY(waitUntil([&] { return reports().size() == 2; }));
        QCOMPARE(reports().last().json().toObject().value(QStringLiteral("json")).toString(),
                 QStringLiteral("[third, 500]"));
    }
}

void ErrorLogTest::failedReportStillCounts() {
    // Listening and closing again yields a local port on which nothing answers, so the report sent
    // there fails.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    Urls::overrideServerOrigin(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    ApiErrorState{QStringLiteral("unsent"), 500}.sendStateLog();
    // The origin is put back straight after the call. The report must have taken its address by
    // then, otherwise it would arrive at the scripted server and spoil the count below.
    Urls::overrideServerOrigin(m_server.origin());

    m_nowUs += 500'000;
    QTest::ignoreMessage(QtInfoMsg, "Logging skipped: too frequent");
    // Half a second after the failed report this one is still refused: what counts is the attempt,
    // not its success.
    ApiErrorState{QStringLiteral("blocked"), 500}.sendStateLog();

    m_nowUs += 500'000;
    ApiErrorState{QStringLiteral("sent"), 500}.sendStateLog();
    // One full second after the failed attempt a report goes out again, and it is the only one of
    // the three to arrive.
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));
    QCOMPARE(reports().first().json().toObject().value(QStringLiteral("json")).toString(),
             QStringLiteral("[sent, 500]"));
}

void ErrorLogTest::burstOfErrorsReportsTheFirst() {
    m_server.enqueue(QStringLiteral("/api/a"), ScriptedAnswer::json(500, QStringLiteral("first failure")));
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/a")));
    QVERIFY(log.waitFor(2));
    // The first report is seen at the server before the clock moves, so the count at the end
    // cannot be one that is merely late.
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));

    m_nowUs += 200'000;
    m_server.enqueue(QStringLiteral("/api/b"), ScriptedAnswer::json(403, QJsonObject{}));
    // A bloc of another kind, to show that the limit is shared by the whole process and not kept
    // for each bloc.
    ApiPostBloc post;
    StateLog<ApiBloc> postLog(&post);
    QTest::ignoreMessage(QtInfoMsg, "Logging skipped: too frequent");
    post.add(ApiPostEvent(QStringLiteral("/b")));
    QVERIFY(postLog.waitFor(2));
    // Skipping the report changes nothing for the user: the state still arrives with its text and
    // status.
    QCOMPARE(postLog.last(), ApiState(ApiErrorState{QStringLiteral("Не верны логин и/или пароль"), 403}));

    QCOMPARE(reports().size(), 1);
    QCOMPARE(reports().first().json().toObject().value(QStringLiteral("json")).toString(),
             QStringLiteral("[first failure, 500]"));
}

void ErrorLogTest::reportNeverDelaysTheState() {
    ScriptedAnswer stuck = ScriptedAnswer::never();
    // Reports get no reply at all in this test, so a bloc that waited for one could not reach its
    // error state.
    m_server.always(QStringLiteral("/api/logs/data/"), stuck);
    m_server.enqueue(QStringLiteral("/api/c"), ScriptedAnswer::json(500, QStringLiteral("internal error")));
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/c")));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), ApiState(ApiErrorState{QStringLiteral("internal error"), 500}));
    // The report went out and is still waiting for an answer.
    QVERIFY(waitUntil([&] { return reports().size() == 1; }));
}

// A crashed server's HTML page: the user gets the bad-answer text, the log and the
// console get the start of the page, never all of it.
void ErrorLogTest::pageThatIsNotJsonGoesOnlyToTheLog() {
    QByteArray page = "<html><head><title>500 Internal Server Error</title></head><body>";
    // Makes the page far longer than the limits checked below, so a report or console line
    // carrying all of it would be caught.
    while (page.size() < 200'000)
        page += "<p>Traceback (most recent call last): File &quot;views.py&quot;</p>\n";
    page += "</body></html>";
    ScriptedAnswer answer;
    answer.status = 500;
    answer.body = page;
    answer.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")});
    m_server.enqueue(QStringLiteral("/api/d"), answer);

    QStringList console;
    // A message handler is a plain function pointer, so the lambda cannot capture the list. It
    // reaches it through this static pointer instead.
    static QStringList *sink = nullptr;
    sink = &console;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { sink->append(text); });
    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    post.add(ApiPostEvent(QStringLiteral("/d")));
    // The results are stored and checked later because QVERIFY returns on failure. That would
    // leave the handler installed and writing to a list that no longer exists.
    const bool answered = log.waitFor(2);
    const bool reported = waitUntil([&] { return reports().size() == 1; });
    qInstallMessageHandler(previous);
    QVERIFY(answered);
    QVERIFY(reported);

    const QString badAnswer = QStringLiteral("была вызвана неверным кодом статуса.");
    QCOMPARE(log.last(), ApiState(ApiErrorState{badAnswer, 500}));
    const QJsonObject report = reports().first().json().toObject();
    // The json field holds what the user saw, and the page itself travels in a separate body
    // field.
    QCOMPARE(report.value(QStringLiteral("json")).toString(), QStringLiteral("[%1, 500]").arg(badAnswer));
    const QString body = report.value(QStringLiteral("body")).toString();
    QVERIFY(body.startsWith(QStringLiteral("<html><head><title>500 Internal Server Error</title>")));
    QVERIFY2(body.size() < 4200, qPrintable(QString::number(body.size())));
    QVERIFY(!console.isEmpty());
    // The limit holds for single lines, so the page may not reach the console in full as one
    // message.
    for (const QString &line : std::as_const(console))
        QVERIFY2(line.size() < 4200, qPrintable(line.left(200)));
    QVERIFY(console.join(u'\n').contains(QStringLiteral("500 Internal Server Error")));
}

// No widgets are involved here, so the test runs without a GUI application.
LORVANS_TEST_GUILESS_MAIN(ErrorLogTest)
#include "tst_errorlog.moc"
