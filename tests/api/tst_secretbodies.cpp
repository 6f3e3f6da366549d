// Requests that carry secrets (a code, a password, a one-time token): whatever the
// server sends back, those values never reach a console line, the error log or the
// message of the published state.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/endpoints/User.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// None of the three is part of another, so a hit in the collected output points to exactly one
// leaked value.
const QString code = u"482913"_s;
const QString pass = u"Corr3ct-Horse"_s;
const QString token = u"tok-9d1e7"_s;

// A Qt message handler is a plain function and can't hold the test object, so it reaches the
// buffer through this pointer. It is not owned, and it is null outside the span from init() to
// cleanup().
QStringList *g_console = nullptr;

// Takes every message type and passes nothing on to the earlier handler, so what is logged during
// a test ends up in the buffer instead of on the console.
void capture(QtMsgType, const QMessageLogContext &, const QString &text) {
    if (g_console)
        g_console->append(text);
}

// Sends the body byte for byte as HTML, for answers the client can't parse as JSON.
ScriptedAnswer raw(int status, const QByteArray &body) {
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")});
    return a;
}

} // namespace

// Each request test scripts an answer that repeats what was sent, waits for the error state and
// then searches everything leaked() gathers. One server serves all tests; init() resets it.
class SecretBodiesTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;
    QStringList m_console;
    // The handler found by init(); cleanup() puts it back so that output between tests goes its
    // usual way.
    QtMessageHandler m_previous = nullptr;

    // Everything the client let out about the request: console, error-log bodies, message.
    QString leaked(const ApiState &state) const {
        // Joins all outlets into one string, so that a single search covers them. The log bodies
        // are those the server has received up to this call, so a test that relies on them has to
        // wait for the report first.
        QString out = m_console.join(u'\n');
        for (const auto &r : m_server.requests(u"/api/logs/data/"_s))
            out += u'\n' + QString::fromUtf8(r.body);
        if (const auto *error = state.get<ApiErrorState>())
            out += u'\n' + error->message;
        return out;
    }

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
        // Debug lines too: nothing a developer turns on may show them either.
        QLoggingCategory::setFilterRules(u"lorvans.*=true"_s);
    }
    void init() {
        ApiFixture::resetServer(m_server);
        ErrorLog::resetLastReport();
        m_console.clear();
        // The pointer is set before the handler goes in, so the first message already finds its
        // buffer.
        g_console = &m_console;
        m_previous = qInstallMessageHandler(capture);
    }
    void cleanup() {
        qInstallMessageHandler(m_previous);
        g_console = nullptr;
        ApiTransport::setTimeouts({});
    }

    // Every row must end in an ApiErrorState, since the test waits for one. An empty "kept" skips
    // the check for surviving text.
    void echoedSecretsAreMasked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("kept"); // what of the answer must still be told
        const QString checkPath = u"/api/user/forgot_verify"_s;
        const QString changePath = u"/api/user/forgot_change"_s;
        QTest::newRow("400 echoing the code")
            << checkPath
            << ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"code_no_found"_s}, {u"code"_s, code}})
            << u"code_no_found"_s;
        // The secret sits inside a sentence here: '482913' is not valid. Only the digits may go,
        // so the words after them must still be in the message.
        QTest::newRow("422 naming the code inside a text")
            << checkPath
            << ScriptedAnswer::json(422, QJsonObject{{u"detail"_s, u"'%1' is not valid"_s.arg(code)}})
            << u"is not valid"_s;
        QTest::newRow("HTML page echoing the password")
            << changePath << raw(500, "<html>pass=" + pass.toUtf8() + "&token=" + token.toUtf8() + "</html>")
            << QString();
        // The status says success, but the body is an array, so an error state is expected here
        // too.
        QTest::newRow("success that is not an object")
            << changePath << ScriptedAnswer::json(200, QJsonArray{token, pass}) << QString();
        // The field name has to survive while its value goes: tok-9d1e7 under "token" must read
        // "token: ***".
        QTest::newRow("400 echoing every field")
            << changePath
            << ScriptedAnswer::json(400,
                                    QJsonObject{{u"token"_s, token}, {u"pass"_s, pass}, {u"rep"_s, pass}})
            << u"token: ***"_s;
    }
    void echoedSecretsAreMasked() {
        QFETCH(QString, path);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, kept);
        m_server.enqueue(path, answer);
        ApiPostBloc bloc;
        // The end of the path picks the event: forgot_verify sends the code, forgot_change sends
        // the token and the password twice.
        bloc.add(path.endsWith(u"verify") ? Endpoints::User::checkForgotCode(code, u"d@example.com"_s)
                                          : Endpoints::User::changeForgottenPassword(token, pass, pass));
        QVERIFY(waitUntil([&] { return bloc.state().is<ApiErrorState>(); }));
        // The report travels as a request of its own and may arrive after the state is published.
        // Without this wait leaked() could search an empty log and pass for no reason.
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/logs/data/"_s).isEmpty(); }));
        // The request itself carried them.
        QVERIFY(m_server.requests(path)[0].body.contains((path.endsWith(u"verify") ? code : pass).toUtf8()));
        const QString out = leaked(bloc.state());
        // All three values are searched in each row, whichever of them the request carried.
        for (const QString &secret : {code, pass, token})
            QVERIFY2(!out.contains(secret), qPrintable(out));
        // The mask must show up somewhere, which proves that the echoed value was replaced and
        // that the output was not merely empty.
        QVERIFY2(out.contains(u"***"_s), qPrintable(out));
        if (!kept.isEmpty())
            QVERIFY2(bloc.state().get<ApiErrorState>()->message.contains(kept),
                     qPrintable(bloc.state().get<ApiErrorState>()->message));
    }

    // A 400 on sign-in publishes a fixed text, as loginBranches() in the sign-in tests expects, so
    // "*** is wrong" has to come from the console or the error log.
    void signInPasswordIsMasked() {
        m_server.enqueue(u"/api/user/login"_s,
                         ScriptedAnswer::json(400, QJsonObject{{u"password"_s, u"%1 is wrong"_s.arg(pass)}}));
        ApiLoginBloc bloc;
        bloc.add(ApiLoginEvent(u"driver"_s, pass));
        QVERIFY(waitUntil([&] { return bloc.state().is<ApiErrorState>(); }));
        const QString out = leaked(bloc.state());
        QVERIFY2(!out.contains(pass), qPrintable(out));
        QVERIFY2(out.contains(u"*** is wrong"_s), qPrintable(out));
    }

    void valuesThatAreNoSecretsStay() {
        // The address and the language are no secrets: an answer naming them is told as it is.
        m_server.enqueue(u"/api/user/forgot_email"_s,
                         ScriptedAnswer::json(404, QJsonObject{{u"info"_s, u"no user d@example.com"_s}}));
        ApiPostBloc bloc;
        bloc.add(Endpoints::User::sendForgotCode(u"d@example.com"_s, u"en"_s));
        QVERIFY(waitUntil([&] { return bloc.state().is<ApiErrorState>(); }));
        // The answer object is told as {key: value} without quotes. The exact comparison would
        // fail if the address were masked.
        QCOMPARE(bloc.state().get<ApiErrorState>()->message, u"{info: no user d@example.com}"_s);
    }

    void redact_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("masked");
        // A six-character secret is masked inside a longer word as well: a482913b becomes a***b.
        QTest::newRow("everywhere") << u"a482913b 482913"_s << QStringList{code} << u"a***b ***"_s;
        // One secret starts with the other. Replacing abcdef first would turn abcdefgh into ***gh
        // and give away its end, so the longer one must go first whatever the order in the list.
        QTest::newRow("longest first")
            << u"{pass: abcdef, rep: abcdefgh}"_s << QStringList{u"abcdef"_s, u"abcdefgh"_s}
            << u"{pass: ***, rep: ***}"_s;
        // Three characters turn up in ordinary words by chance, so ab1 is masked where it stands
        // alone and ab1c stays.
        QTest::newRow("short secret only as a word of its own")
            << u"{pass: ab1, info: ab1c passwords}"_s << QStringList{u"ab1"_s}
            << u"{pass: ***, info: ab1c passwords}"_s;
        // The dot has to be matched literally; as a pattern, a.b would mask axb too.
        QTest::newRow("short secret with regex characters")
            << u"{pass: a.b, info: axb}"_s << QStringList{u"a.b"_s} << u"{pass: ***, info: axb}"_s;
        // An empty string matches at every position, so it has to be skipped or the text would
        // fill up with masks.
        QTest::newRow("empty secret changes nothing") << u"text"_s << QStringList{QString()} << u"text"_s;
        QTest::newRow("no secrets") << u"text"_s << QStringList{} << u"text"_s;
    }
    void redact() {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, masked);
        QCOMPARE(ApiTransport::redact(text, secrets), masked);
    }

    // List comparison respects order, so the values must come in argument order. The differing
    // third argument shows that the repeated password is marked on its own, and the mail argument
    // "m" must not be listed.
    void eventsMarkTheirSecrets() {
        QCOMPARE(Endpoints::User::checkVerifyCode(code).secretValues(), QStringList{code});
        QCOMPARE(Endpoints::User::checkForgotCode(code, u"m"_s).secretValues(), QStringList{code});
        QCOMPARE(Endpoints::User::changeForgottenPassword(token, pass, u"other"_s).secretValues(),
                 (QStringList{token, pass, u"other"_s}));
        QVERIFY(Endpoints::User::sendForgotCode(u"m"_s, u"en"_s).secretValues().isEmpty());
        QVERIFY(Endpoints::User::sendVerifyCode(u"Email"_s, u"en"_s).secretValues().isEmpty());
    }
};

LORVANS_TEST_GUILESS_MAIN(SecretBodiesTest)
#include "tst_secretbodies.moc"
