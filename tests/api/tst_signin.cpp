// Sign-in and registration machines: every status class, the token they store,
// the snack bars they show, and what they send.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"
#include "api/Notices.h"
#include "common/FilePrivate.h"
#include "theme/SnackBar.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWidget>
#include <stdexcept>

using namespace TestSupport;
using ApiFixture::StateLog;

namespace {

// A store whose writes fail, as a locked credential vault does.
class FailingWriteStore final : public SettingsStore {
public:
    // The store always looks empty to a reader, so only the write path can fail.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, std::optional<QString>) override {
        throw std::runtime_error("vault locked");
        // Execution never gets here, but the co_return makes this function a coroutine. Without it
        // the throw would leave the call itself instead of being kept in the task and rethrown to
        // whoever awaits it.
        co_return;
    }
};

namespace LORVANS_UNITY_ID {
// Expected state text for a login status that is neither 200, 4xx nor 5xx, and for a registration
// answer of 400 whose kind is not recognised.
QString otherText() {
    return QStringLiteral("Необработанное исключение");
}

// Login puts this one text into the state for 400, 404 and 500 alike. The snack bar has a wording
// of its own, so the two are listed separately in the rows.
QString loginErrorText() {
    return QStringLiteral("Не верны логин и/или пароль");
}
} // namespace LORVANS_UNITY_ID

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so a row
// never sees the token or widget of the row before. Only the server lives for the whole run.
class SignInTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginBranches_data();
    void loginBranches();
    void loginSendsCredentialsWithoutToken();
    void registerBranches_data();
    void registerBranches();
    void registerSendsEveryField();
    void announceThemselves();
    void unstorableTokenIsNoSuccess();
    void transportFailure();

private:
    void checkSnackBar(const QString &expected);

    ScriptedServer m_server;
    // Set anew by init() and not deleted here. A test that installs another store must not judge
    // the result by this one.
    RecordingSettingsStore *m_store = nullptr;
    QWidget *m_root = nullptr;
};

void SignInTest::initTestCase() {
    ApiFixture::setUpProcess();
    // If the server does not start, Qt Test runs none of the test functions, so they may rely on
    // it.
    QVERIFY(ApiFixture::startServer(m_server));
}

void SignInTest::init() {
    // Starting with "old" lets a row tell three outcomes apart: "old" means untouched, empty means
    // deleted, anything else means replaced.
    m_store = installRecordingStore({{QStringLiteral("token"), QStringLiteral("old")}});
    ErrorLog::resetLastReport();
    ApiFixture::resetServer(m_server);
    m_root = new QWidget;
    m_root->resize(800, 600);
    // The messenger is global, so it is pointed at a host on the new root for each test;
    // checkSnackBar() then reads the bar of the current test.
    scaffoldMessengerKey = new SnackBarHost(m_root);
    // The root's hook: what the request layer must tell the user shows as a snack bar.
    Notices::setHook([](const QString &text, int seconds) { ShowSnackBar(text, seconds); });
}

// Qt Test calls this even when a check has failed and returned early, which is why the widget is
// freed here and not at the end of each test.
void SignInTest::cleanup() {
    delete m_root;
    m_root = nullptr;
}

// Presence can be polled for, absence cannot, so an empty expectation is checked after a fixed two
// rounds of the event loop. A failed check returns only from this helper and the caller runs on,
// so callers make it their last step.
void SignInTest::checkSnackBar(const QString &expected) {
    if (expected.isEmpty()) {
        // A snack bar would have been queued before the state was published.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(scaffoldMessengerKey->currentText(), QString());
    } else {
        QVERIFY(waitUntil([&] { return scaffoldMessengerKey->currentText() == expected; }));
    }
}

// Success always drops the old token, even if the answer brings no new one; every error leaves
// "old" in place.
void SignInTest::loginBranches_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<ApiState>("expected");
    QTest::addColumn<QString>("tokenAfter"); // empty: none stored
    QTest::addColumn<QString>("snackBar");

    QTest::newRow("200 with token") << ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("auth_token"),
                                                                              QStringLiteral("fresh")}})
                                    << ApiState(ApiLoginSuccessfulState{}) << QStringLiteral("fresh")
                                    << QString();
    QTest::newRow("200 without token") << ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("id"), 1}})
                                       << ApiState(ApiLoginSuccessfulState{}) << QString() << QString();
    // Here the key exists but holds JSON null. It must count as no token, not be written as an
    // empty string.
    QTest::newRow("200 null token") << ScriptedAnswer::json(
                                           200, QJsonObject{{QStringLiteral("auth_token"), QJsonValue()}})
                                    << ApiState(ApiLoginSuccessfulState{}) << QString() << QString();
    QTest::newRow("400") << ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("non_field_errors"),
                                                                   QJsonArray{QStringLiteral("x")}}})
                         << ApiState(ApiErrorState{LORVANS_UNITY_ID::loginErrorText(), 400})
                         << QStringLiteral("old") << QStringLiteral("Неверный логин/пароль");
    QTest::newRow("404") << ScriptedAnswer::text(404, "nope")
                         << ApiState(ApiErrorState{LORVANS_UNITY_ID::loginErrorText(), 404})
                         << QStringLiteral("old") << QStringLiteral("Неверный логин/пароль");
    QTest::newRow("500") << ScriptedAnswer::text(500, "boom")
                         << ApiState(ApiErrorState{LORVANS_UNITY_ID::loginErrorText(), 500})
                         << QStringLiteral("old") << QStringLiteral("Удаление аккаунта");
    // 302 and 600 fall outside the handled ranges: the state gets the general text and no snack
    // bar appears.
    QTest::newRow("302") << ScriptedAnswer::text(302, "")
                         << ApiState(ApiErrorState{LORVANS_UNITY_ID::otherText(), 302})
                         << QStringLiteral("old") << QString();
    QTest::newRow("600") << ScriptedAnswer::text(600, "")
                         << ApiState(ApiErrorState{LORVANS_UNITY_ID::otherText(), 600})
                         << QStringLiteral("old") << QString();
}

void SignInTest::loginBranches() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(ApiState, expected);
    QFETCH(QString, tokenAfter);
    QFETCH(QString, snackBar);
    m_server.enqueue(QStringLiteral("/api/user/login"), answer);
    // Must be registered before the bloc is constructed, as the constructor logs the name. Qt Test
    // also fails the row if the message never comes.
    QTest::ignoreMessage(QtInfoMsg, "ApiLoginBloc");
    ApiLoginBloc login;
    // The log is attached before add() so that the await state cannot be missed.
    StateLog<ApiBloc> log(&login);
    login.add(ApiLoginEvent(QStringLiteral("driver"), QStringLiteral("pw")));
    QVERIFY(log.waitFor(2));
    // Comparing the whole list also catches a repeated or extra state, which a look at the last
    // one would not.
    QCOMPARE(log.states(), (QList<ApiState>{ApiAwaitState{}, expected}));
    // value() gives an empty string for a missing key, so a deleted token equals an empty
    // tokenAfter.
    QCOMPARE(m_store->values.value(QStringLiteral("token")), tokenAfter);
    if (expected.is<ApiLoginSuccessfulState>()) {
        // The old token goes first, then the issued one (if any) is written.
        QStringList writes = m_store->log.filter(QStringLiteral(" token"));
        // The filter keeps reads too; how often the token is read is not part of the contract. For
        // "fresh" the remainder is "delete token", "write token=fresh"; with no token issued it is
        // the delete alone.
        writes.removeAll(QStringLiteral("read token"));
        QStringList expectedWrites{QStringLiteral("delete token")};
        if (!tokenAfter.isEmpty())
            expectedWrites << QStringLiteral("write token=") + tokenAfter;
        QCOMPARE(writes, expectedWrites);
    }
    checkSnackBar(snackBar);
}

// init() has stored the token "old", so a missing Authorization header shows that login leaves it
// out on purpose, not for want of a token.
void SignInTest::loginSendsCredentialsWithoutToken() {
    m_server.enqueue(QStringLiteral("/api/user/login"), ScriptedAnswer::json(200, QJsonObject{}));
    ApiLoginBloc login;
    StateLog<ApiBloc> log(&login);
    // The ampersand and the space would be changed by form encoding; in the JSON body they must
    // arrive as typed.
    login.add(ApiLoginEvent(QStringLiteral("driver"), QStringLiteral("p&ss word")));
    QVERIFY(log.waitFor(2));
    const QList<RecordedRequest> sent = m_server.requests(QStringLiteral("/api/user/login"));
    // Ends the test on a mismatch, so the indexing below never meets an empty list.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QByteArrayLiteral("POST"));
    QCOMPARE(sent[0].json(),
             QJsonValue(QJsonObject{{QStringLiteral("username"), QStringLiteral("driver")},
                                    {QStringLiteral("password"), QStringLiteral("p&ss word")}}));
    QVERIFY(!sent[0].hasHeader("Authorization"));
}

void SignInTest::registerBranches_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<ApiState>("expected");
    QTest::addColumn<QString>("tokenAfter");
    QTest::addColumn<QString>("snackBar");

    // The server uses the same key for both purposes: the issued token on success, the kind of
    // error on refusal.
    const auto data = [](const QJsonValue &v) { return QJsonObject{{QStringLiteral("data"), v}}; };
    QTest::newRow("200 with token") << ScriptedAnswer::json(201, data(QStringLiteral("issued")))
                                    << ApiState(ApiRegisterSuccessfulState{}) << QStringLiteral("issued")
                                    << QString();
    QTest::newRow("200 without token") << ScriptedAnswer::json(200, QJsonObject{})
                                       << ApiState(ApiRegisterSuccessfulState{}) << QString() << QString();
    QTest::newRow("400 email_exist") << ScriptedAnswer::json(400, data(QStringLiteral("email_exist")))
                                     << ApiState(
                                            ApiErrorState{QStringLiteral("Данная почта уже занята."), 400})
                                     << QStringLiteral("old") << QString();
    QTest::newRow("400 username_exist")
        << ScriptedAnswer::json(400, data(QStringLiteral("username_exist")))
        << ApiState(ApiErrorState{QStringLiteral("Данный юзернайм уже существует."), 400})
        << QStringLiteral("old") << QString();
    QTest::newRow("400 passwords_not_match")
        << ScriptedAnswer::json(409, data(QStringLiteral("passwords_not_match")))
        << ApiState(ApiErrorState{QStringLiteral("Пароли не совпадают"), 409}) << QStringLiteral("old")
        << QString();
    // A kind with no text of its own falls back to the general text.
    QTest::newRow("400 unknown kind")
        << ScriptedAnswer::json(400, data(QStringLiteral("too_young")))
        << ApiState(ApiErrorState{LORVANS_UNITY_ID::otherText(), 400}) << QStringLiteral("old") << QString();
    // The server's own "detail" goes to the snack bar, while the state carries only the marker
    // "!other". The next row has a body that is not JSON, so there is no detail and no bar.
    QTest::newRow("500 with detail") << ScriptedAnswer::json(
                                            500, QJsonObject{{QStringLiteral("detail"),
                                                              QStringLiteral("Почтовый сервер недоступен")}})
                                     << ApiState(ApiErrorState{QStringLiteral("!other"), 500})
                                     << QStringLiteral("old") << QStringLiteral("Почтовый сервер недоступен");
    QTest::newRow("500 text") << ScriptedAnswer::text(500, "boom")
                              << ApiState(ApiErrorState{QStringLiteral("!other"), 500})
                              << QStringLiteral("old") << QString();
    QTest::newRow("302") << ScriptedAnswer::text(302, "")
                         << ApiState(ApiErrorState{QStringLiteral("!other"), 302}) << QStringLiteral("old")
                         << QString();
}

void SignInTest::registerBranches() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(ApiState, expected);
    QFETCH(QString, tokenAfter);
    QFETCH(QString, snackBar);
    m_server.enqueue(QStringLiteral("/api/user/register"), answer);
    ApiRegBloc reg;
    StateLog<ApiBloc> log(&reg);
    // The two passwords differ in every row, including those that succeed: a mismatch is reported
    // by the server's answer, not found by the bloc.
    reg.add(ApiRegisterEvent(QStringLiteral("driver"), QStringLiteral("pw1"), QStringLiteral("pw2"),
                             QStringLiteral("d@example.org"), QStringLiteral("Иван"), QStringLiteral("RU")));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.states(), (QList<ApiState>{ApiAwaitState{}, expected}));
    QCOMPARE(m_store->values.value(QStringLiteral("token")), tokenAfter);
    // get() yields null for the error rows, which skips the check. On success the data is the
    // fixed {"data": true}, whether the body held "issued" or was empty.
    if (const auto *ok = log.last().get<ApiRegisterSuccessfulState>())
        QCOMPARE(ok->data(), (QJsonObject{{QStringLiteral("data"), true}}));
    checkSnackBar(snackBar);
}

void SignInTest::registerSendsEveryField() {
    m_server.enqueue(QStringLiteral("/api/user/register"), ScriptedAnswer::json(200, QJsonObject{}));
    ApiRegBloc reg;
    StateLog<ApiBloc> log(&reg);
    // Each field has a different value, so swapped arguments would show; "pw2" must arrive as
    // "password1".
    reg.add(ApiRegisterEvent(QStringLiteral("driver"), QStringLiteral("pw1"), QStringLiteral("pw2"),
                             QStringLiteral("d@example.org"), QStringLiteral("Иван"), QStringLiteral("KZ")));
    QVERIFY(log.waitFor(2));
    // With no request recorded, value(0) gives a default object and the comparisons fail instead
    // of reading out of range.
    const RecordedRequest r = m_server.requests(QStringLiteral("/api/user/register")).value(0);
    QCOMPARE(r.method, QByteArrayLiteral("POST"));
    QCOMPARE(r.json(), QJsonValue(QJsonObject{
                           {QStringLiteral("username"), QStringLiteral("driver")},
                           {QStringLiteral("password"), QStringLiteral("pw1")},
                           {QStringLiteral("password1"), QStringLiteral("pw2")},
                           {QStringLiteral("email"), QStringLiteral("d@example.org")},
                           {QStringLiteral("name"), QStringLiteral("Иван")},
                           {QStringLiteral("country"), QStringLiteral("KZ")},
                       }));
    QVERIFY(!r.hasHeader("Authorization"));
    QCOMPARE(r.header("Content-Type"), QByteArrayLiteral("application/json"));
}

void SignInTest::announceThemselves() {
    QTest::ignoreMessage(QtInfoMsg, "ApiLoginBloc");
    ApiLoginBloc login;
    QTest::ignoreMessage(QtInfoMsg, "ApiRegBloc");
    ApiRegBloc reg;
    // Before any event is added, both machines rest in the initial state.
    QCOMPARE(login.state(), ApiState(ApiInitial{}));
    QCOMPARE(reg.state(), ApiState(ApiInitial{}));
}

// The server accepts both requests, but a token that cannot be stored must end in an error state,
// not in success.
void SignInTest::unstorableTokenIsNoSuccess() {
    Facilities::setSettingsStore(std::make_unique<FailingWriteStore>());
    m_server.enqueue(
        QStringLiteral("/api/user/login"),
        ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("auth_token"), QStringLiteral("t")}}));
    m_server.enqueue(QStringLiteral("/api/user/register"),
                     ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("data"), QStringLiteral("t")}}));
    ApiLoginBloc login;
    ApiRegBloc reg;
    StateLog<ApiBloc> loginLog(&login);
    StateLog<ApiBloc> regLog(&reg);
    // Each call swallows one message, and login and registration warn once each. The texts are
    // equal, so it does not matter which machine fails first.
    QTest::ignoreMessage(QtWarningMsg, "token write failed: vault locked");
    QTest::ignoreMessage(QtWarningMsg, "token write failed: vault locked");
    login.add(ApiLoginEvent(QStringLiteral("u"), QStringLiteral("p")));
    reg.add(ApiRegisterEvent(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("p"),
                             QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("RU")));
    QVERIFY(loginLog.waitFor(2));
    QVERIFY(regLog.waitFor(2));
    // The status stays 200 because the HTTP exchange itself succeeded; only the text tells of the
    // failure.
    const ApiState failed = ApiErrorState{ExceptionText::transportText(TransportErrorKind::unknown), 200};
    QCOMPARE(loginLog.last(), failed);
    QCOMPARE(regLog.last(), failed);
}

void SignInTest::transportFailure() {
    // Listening lets the system pick a free port; closing it again leaves an address where
    // connections are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    Urls::overrideServerOrigin(origin);
    ApiLoginBloc login;
    ApiRegBloc reg;
    StateLog<ApiBloc> loginLog(&login);
    StateLog<ApiBloc> regLog(&reg);
    login.add(ApiLoginEvent(QStringLiteral("u"), QStringLiteral("p")));
    reg.add(ApiRegisterEvent(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("p"),
                             QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("RU")));
    // The result is kept instead of verified at once, since a failing QVERIFY would return before
    // the server origin is restored.
    const bool done = loginLog.waitFor(2) && regLog.waitFor(2);
    Urls::overrideServerOrigin(m_server.origin());
    QVERIFY(done);
    // No HTTP answer arrived, so the state has no status at all, unlike the storage failure above
    // with its 200.
    const ApiState failed =
        ApiErrorState{ExceptionText::transportText(TransportErrorKind::connectionError), std::nullopt};
    QCOMPARE(loginLog.last(), failed);
    QCOMPARE(regLog.last(), failed);
    // A login that never reached the server must not cost the user the stored token.
    QCOMPARE(m_store->values.value(QStringLiteral("token")), QStringLiteral("old"));
}

LORVANS_TEST_MAIN(SignInTest)
#include "tst_signin.moc"
