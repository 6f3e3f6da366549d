// The request layer against hostile and unlucky servers: tokens that would inject
// headers, connections that drop after a request went out, answers without bounds,
// stale tokens, and the order of keys on the wire.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"
#include "api/Notices.h"
#include "api/OpenGet.h"
#include "api/TokenStore.h"
#include "api/endpoints/Projects.h"
#include "api/endpoints/User.h"
#include "common/FilePrivate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace TestSupport;
using ApiFixture::StateLog;
using namespace Qt::StringLiterals;

namespace {

namespace LORVANS_UNITY_ID {
// Compared character for character with the message of an ApiErrorState, so a change to the
// application's wording has to be repeated here.
QString badAnswerText() {
    return u"была вызвана неверным кодом статуса."_s;
}
} // namespace LORVANS_UNITY_ID

// Asks ExceptionText for the text instead of spelling it out. A check against it tests that a
// failure was classed as a connection error, and a new wording does not break it.
QString connectionErrorText() {
    return ExceptionText::transportText(TransportErrorKind::connectionError);
}

// The stale-token tests send this one-member object with status 400. It is what makes the client
// drop its stored token and repeat a GET without it.
QJsonObject invalidToken() {
    return {{u"detail"_s, u"Invalid token."_s}};
}

// Turns a row's name into the event to post. signedOutRequestsCarryNoToken passes the name itself,
// while keyOrderOnTheWire passes the last segment of the expected path, so
// "/api/user/forgot_email" arrives as "forgot_email". The names here must therefore stay equal to
// those segments. The argument values also appear in the expected bytes of keyOrderOnTheWire_data
// and have to change together with them.
ApiPostEvent accountEvent(const QString &which) {
    if (which == u"forgot_email"_s)
        return Endpoints::User::sendForgotCode(u"a@b.c"_s, u"en"_s);
    if (which == u"forgot_verify"_s)
        return Endpoints::User::checkForgotCode(u"123456"_s, u"a@b.c"_s);
    if (which == u"forgot_change"_s)
        return Endpoints::User::changeForgottenPassword(u"one-time"_s, u"pw1"_s, u"pw2"_s);
    if (which == u"verify"_s)
        return Endpoints::User::checkVerifyCode(u"123456"_s);
    // Reached by "change" and by a name that matches no branch above. The quotation marks in the
    // third argument make the wire check cover escaping as well: they must leave as \"you\".
    return Endpoints::User::saveProfile(u"https://x.org"_s, u"+7 1"_s, u"Hi \"you\""_s, u"p@x.org"_s);
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row. The server is shared by the whole
// run, whereas its script, the settings store and the collected notices start afresh for a row, so
// the request counts below refer to one row only.
class HostileServersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void issuedTokenIsChecked_data();
    void issuedTokenIsChecked();
    void storedTokenThatFailsTheCheckIsNeverSent_data();
    void storedTokenThatFailsTheCheckIsNeverSent();

    void dataChangingRequestIsNeverRepeated_data();
    void dataChangingRequestIsNeverRepeated();
    void droppedPostReachesTheUserAsAFailure();

    void answerPastItsLimitIsRefused_data();
    void answerPastItsLimitIsRefused();
    void largeAnswerIsDecodedWhole();

    void staleTokenGetIsSentAgainWithout();
    void staleTokenNoticeOnceForConcurrentRequests();
    void refusedAgainWithoutTokenEnds();

    void signedOutRequestsCarryNoToken_data();
    void signedOutRequestsCarryNoToken();

    void keyOrderOnTheWire_data();
    void keyOrderOnTheWire();

private:
    ScriptedServer m_server;
    // Replaced in init() by the store that installRecordingStore() returns. This class never
    // deletes it, and a pointer kept from an earlier row must not be used.
    RecordingSettingsStore *m_store = nullptr;
    // Filled by the hook that init() installs. It holds the texts shown to the user during one
    // row, in order.
    QStringList m_notices;
};

// Runs once. If the server cannot be started the check fails here, and Qt Test then runs none of
// the tests.
void HostileServersTest::initTestCase() {
    ApiFixture::setUpProcess();
    QVERIFY(ApiFixture::startServer(m_server));
}

void HostileServersTest::init() {
    // Each row starts signed in as "old". A refused sign-in can then be recognised by "old" still
    // being there, which an empty store could not show. Tests about stale or malformed tokens
    // overwrite the value.
    m_store = installRecordingStore({{u"token"_s, u"old"_s}});
    ErrorLog::resetLastReport();
    ApiFixture::resetServer(m_server);
    m_notices.clear();
    // The hook captures this object, so cleanup() takes it out again after the row.
    Notices::setHook([this](const QString &text, int) { m_notices << text; });
}

void HostileServersTest::cleanup() {
    Notices::setHook({});
    // A test may replace the fallback, as staleTokenNoticeOnceForConcurrentRequests does with a
    // 200. Putting the 404 back keeps an unplanned request in a later row from looking like a
    // success.
    m_server.setFallback(ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no scripted answer"_s}}));
    ApiTransport::setTimeouts({});
}

// ---- tokens ----

void HostileServersTest::issuedTokenIsChecked_data() {
    // Selects the machine that signs in, and with it the member of the answer in which the token
    // is looked for.
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("login, CR LF and a header") << u"login"_s << u"abc\r\nX-Injected: 1"_s << false;
    QTest::newRow("login, a smuggled request")
        << u"login"_s << u"abc\r\n\r\nPOST /api/user/delete HTTP/1.1\r\nContent-Length: 0\r\n\r\n"_s << false;
    // 102400 characters. Together with the rows for 5000 (refused) and 4096 (accepted) this places
    // the length limit at 4096 or a little above.
    QTest::newRow("login, 100 KB") << u"login"_s << QString(100 * 1024, u'a') << false;
    QTest::newRow("login, a blank") << u"login"_s << u"ab cd"_s << false;
    QTest::newRow("login, a comma") << u"login"_s << u"ab,cd"_s << false;
    QTest::newRow("login, not ASCII") << u"login"_s << u"токен"_s << false;
    // The zero is joined in as a QChar, giving five characters with the NUL in the middle. A check
    // that stopped at the first zero would see a harmless "ab".
    QTest::newRow("login, a NUL") << u"login"_s << QString(u"ab"_s + QChar(0) + u"cd"_s) << false;
    QTest::newRow("register, CR LF") << u"register"_s << u"abc\r\nX-Injected: 1"_s << false;
    QTest::newRow("register, 5000") << u"register"_s << QString(5000, u'f') << false;

    QTest::newRow("login, hex") << u"login"_s << u"9944b09199c62bcf9418ad846dd0e4bbdfc6ee4b"_s << true;
    // The accepted rows cover dots, hyphens, underscores, plus, slash and equals signs. A check
    // narrowed to letters and digits would refuse such tokens and lock their users out.
    QTest::newRow("login, dotted") << u"login"_s << u"eyJhbGciOi.eyJzdWIi-Oi_JIb2.aGVsbG8"_s << true;
    QTest::newRow("login, base64") << u"login"_s << u"ab+c/d=="_s << true;
    QTest::newRow("login, 4096") << u"login"_s << QString(4096, u'z') << true;
    QTest::newRow("register, hex") << u"register"_s << u"0123abcd"_s << true;
}

// Signs in with a scripted token, looks at what reached the store, then sends an ordinary GET and
// inspects its headers. The second half matters because a bad token does its harm in the request
// after the sign-in.
void HostileServersTest::issuedTokenIsChecked() {
    QFETCH(QString, machine);
    QFETCH(QString, issued);
    QFETCH(bool, accepted);

    // The two machines read the token from different members: login from "auth_token",
    // registration from "data".
    const QString key = machine == u"login"_s ? u"auth_token"_s : u"data"_s;
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{key, issued}}));
    std::unique_ptr<ApiBloc> bloc;
    if (machine == u"login"_s) {
        auto *login = new ApiLoginBloc;
        // Ownership passes to the smart pointer before the event is added. The typed pointer stays
        // in use because add() is given the event type of this particular machine.
        bloc.reset(login);
        login->add(ApiLoginEvent(u"u"_s, u"secret1"_s));
    } else {
        auto *reg = new ApiRegBloc;
        bloc.reset(reg);
        reg->add(ApiRegisterEvent(u"u"_s, u"secret1"_s, u"secret1"_s, u"e@x.org"_s, u"N"_s, u"RU"_s));
    }
    // Attached after add(), so the waiting state has already been published and one more state,
    // the outcome, is awaited. The GET below attaches its log before add() and therefore waits for
    // two.
    StateLog<ApiBloc> log(bloc.get());
    QVERIFY(log.waitFor(1));
    if (accepted) {
        QVERIFY(log.last().is<ApiLoginSuccessfulState>() || log.last().is<ApiRegisterSuccessfulState>());
        QCOMPARE(m_store->values.value(u"token"_s), issued);
    } else {
        // The status is 200 although this is an error: the exchange itself succeeded and only the
        // token in it was refused.
        QCOMPARE(log.last(), ApiState(ApiErrorState{LORVANS_UNITY_ID::badAnswerText(), 200}));
        // Refused before the store is touched: the earlier sign-in stands.
        QCOMPARE(m_store->values.value(u"token"_s), u"old"_s);
    }

    // The next request carries exactly one request's worth of headers.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    ApiGetBloc get;
    StateLog<ApiBloc> getLog(&get);
    get.add(ApiGetEvent(u"/user/my"_s));
    QVERIFY(getLog.waitFor(2));
    QVERIFY(getLog.last().is<ApiSuccessfulState>());
    // Every request but the error log's report of a refused sign-in.
    QList<RecordedRequest> requests = m_server.requests();
    // The report could otherwise land at index 1 or raise the count to three, and the checks on
    // the second request would look at the wrong one.
    requests.removeIf([](const RecordedRequest &r) { return r.path == u"/api/logs/data/"_s; });
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).path, u"/api/user/my"_s);
    QVERIFY(!requests.at(1).hasHeader("X-Injected"));
    // An accepted token goes out unchanged; after a refusal the previous one is still in use.
    // Accepted tokens in the table are plain ASCII, so toLatin1() loses nothing.
    QCOMPARE(requests.at(1).header("Authorization"),
             QByteArray("Token " + (accepted ? issued : u"old"_s).toLatin1()));
}

void HostileServersTest::storedTokenThatFailsTheCheckIsNeverSent_data() {
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("stored");

    const QString injected = u"abc\r\nX-Injected: 1"_s;
    QTest::newRow("get, CR LF") << u"get"_s << injected;
    QTest::newRow("post, CR LF") << u"post"_s << injected;
    QTest::newRow("get, too long") << u"get"_s << QString(5000, u'a');
    QTest::newRow("post, a blank") << u"post"_s << u"ab cd"_s;
}

// Puts the bad token straight into the store, past the check made at sign-in, as if it had been
// saved earlier. The sender has to check it again when reading, leave the header out and delete
// the entry.
void HostileServersTest::storedTokenThatFailsTheCheckIsNeverSent() {
    QFETCH(QString, machine);
    QFETCH(QString, stored);
    m_store->values.insert(u"token"_s, stored);
    // A 200 answer rules out the server as the cause: if the token is gone afterwards, the client
    // removed it on its own check.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    if (machine == u"get"_s) {
        ApiGetBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiGetEvent(u"/probe"_s));
        QVERIFY(log.waitFor(2));
    } else {
        ApiPostBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiPostEvent(u"/probe"_s, {{u"a"_s, 1}}));
        QVERIFY(log.waitFor(2));
    }
    QCOMPARE(m_server.requests().size(), 1);
    const RecordedRequest r = m_server.requests().first();
    QVERIFY(!r.hasHeader("Authorization"));
    QVERIFY(!r.hasHeader("X-Injected"));
    QVERIFY(!m_store->values.contains(u"token"_s));
}

// ---- connections that drop after the request went out ----

void HostileServersTest::dataChangingRequestIsNeverRepeated_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("reused"); // an earlier exchange left the connection open
    QTest::addColumn<bool>("body");

    // Four methods on two kinds of connection give eight rows. The reused ones matter because an
    // HTTP client may take a drop on a kept-open connection for an idle timeout and quietly send
    // the request again.
    for (const QByteArray &method : {"POST"_ba, "PATCH"_ba, "PUT"_ba, "DELETE"_ba}) {
        QTest::addRow("%s, new connection", method.constData()) << method << false << true;
        QTest::addRow("%s, reused connection", method.constData()) << method << true << true;
    }
    QTest::newRow("DELETE without a body, reused") << "DELETE"_ba << true << false;
}

// Calls the transport directly. The server reads the request and hangs up, so the client cannot
// know whether the change was made, and a repeat could create the project twice.
void HostileServersTest::dataChangingRequestIsNeverRepeated() {
    QFETCH(QByteArray, method);
    QFETCH(bool, reused);
    QFETCH(bool, body);

    // Without this a "new connection" row could pick up a connection left open by the row before
    // it.
    HttpClient::manager().clearConnectionCache();
    if (reused) {
        m_server.enqueue(u"/api/warm"_s, ScriptedAnswer::json(200, QJsonObject{}));
        ApiCall warm;
        warm.url = ApiTransport::resolve(u"/warm"_s);
        const auto warmed = ApiFixture::awaitTask(ApiTransport::send(warm));
        // If the warm-up failed, the row would go on to test a new connection under the name of a
        // reused one, so it has to succeed first.
        QVERIFY(warmed && warmed->hasValue());
    }
    // Taken after the warm-up, so the difference at the end counts only connections opened for the
    // tested call.
    const int connectionsBefore = m_server.connectionCount();
    // A second try would find a server that answers.
    m_server.enqueue(u"/api/project/add"_s, ScriptedAnswer::dropped());
    // When nothing is resent, this answers the follow-up call at the end and the next one is left
    // over. A resend would use this one and turn the expected failure into a success.
    m_server.enqueue(u"/api/project/add"_s, ScriptedAnswer::json(200, QJsonObject{}));
    m_server.enqueue(u"/api/project/add"_s, ScriptedAnswer::json(200, QJsonObject{}));

    ApiCall call;
    call.method = method;
    call.url = ApiTransport::resolve(u"/project/add"_s);
    if (body)
        call.jsonBody = QJsonObject{{u"name"_s, u"Night drives"_s}};
    const auto result = ApiFixture::awaitTask(ApiTransport::send(call), 15000);
    // Two layers are checked: the outer optional says whether the task delivered a result within
    // the wait, the inner one whether that result is an answer or an error.
    QVERIFY(result.has_value());
    QVERIFY(!result->hasValue());
    QCOMPARE(result->error().kind, TransportErrorKind::connectionError);
    // Anything resent would have arrived before the failure was reported; give a late one
    // a turn of the loop all the same.
    QCoreApplication::processEvents();
    QCOMPARE(m_server.requests(u"/api/project/add"_s).size(), 1);
    QCOMPARE(m_server.requests(u"/api/project/add"_s).first().method, method);
    if (body)
        QCOMPARE(m_server.requests(u"/api/project/add"_s).first().body, R"({"name":"Night drives"})"_ba);
    // A new connection accounts for one and a reused one for none; two would mean another attempt
    // was made.
    QVERIFY(m_server.connectionCount() - connectionsBefore <= 1);

    // The client is not stuck: the next request goes out and gets its answer.
    const auto next = ApiFixture::awaitTask(ApiTransport::send(call), 15000);
    QVERIFY(next && next->hasValue());
    QCOMPARE((*next)->statusCode, 200);
}

// The same drop seen through ApiPostBloc. A hidden resend would receive the second answer and end
// in a success state, so the last state gives it away as well as the request count.
void HostileServersTest::droppedPostReachesTheUserAsAFailure() {
    m_server.enqueue(u"/api/project/add"_s, ScriptedAnswer::dropped());
    m_server.enqueue(u"/api/project/add"_s,
                     ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"uuid"_s, u"p2"_s}}}}));
    ApiPostBloc bloc;
    StateLog<ApiBloc> log(&bloc);
    bloc.add(Endpoints::Projects::add(u"Night drives"_s));
    QVERIFY(log.waitFor(2, 15000));
    // There is no status, because no answer arrived that could have carried one.
    QCOMPARE(log.last(), ApiState(ApiErrorState{connectionErrorText(), std::nullopt}));
    QCoreApplication::processEvents();
    QCOMPARE(m_server.requests(u"/api/project/add"_s).size(), 1);
}

// ---- answers without bounds ----

void HostileServersTest::answerPastItsLimitIsRefused_data() {
    // Goes into ApiCall::maxBodyBytes. Zero selects the transport's own limit instead of meaning
    // "no bytes" or "unlimited".
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("refused");

    // 5000 letters and two quotation marks make 5002 bytes of valid JSON, so for the rows using it
    // size is the only ground for refusal.
    const QByteArray big = '"' + QByteArray(5000, 'x') + '"';
    ScriptedAnswer declared = ScriptedAnswer::text(200, big);
    QTest::newRow("declared length past the limit") << qint64(1000) << declared << true;
    ScriptedAnswer undeclared;
    // With no Content-Length the body ends when the connection closes. The size is not known
    // beforehand, and the client has to count bytes as they come in.
    undeclared.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + big;
    QTest::newRow("no length, read to the end") << qint64(1000) << undeclared << true;
    ScriptedAnswer chunked;
    chunked.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // 1f4 is hexadecimal for 500, so ten chunks carry 5000 bytes. No single chunk exceeds the
    // limit of 1000; only the running total does.
    for (int i = 0; i < 10; ++i)
        chunked.raw += "1f4\r\n" + QByteArray(500, 'y') + "\r\n";
    chunked.raw += "0\r\n\r\n";
    QTest::newRow("chunked past the limit") << qint64(1000) << chunked << true;
    // The limit is inclusive: a body of 5002 bytes passes a limit of 5002.
    QTest::newRow("at the limit") << qint64(big.size()) << declared << false;
    // The platform's own limit, with a page far larger than any list page.
    QTest::newRow("server default") << qint64(0)
                                    << ScriptedAnswer::text(
                                           200, '"' + QByteArray(ApiTransport::kServerAnswerLimit, 'x') + '"')
                                    << true;
}

void HostileServersTest::answerPastItsLimitIsRefused() {
    QFETCH(qint64, limit);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, refused);
    m_server.enqueue(answer);
    ApiCall call;
    call.url = ApiTransport::resolve(u"/way/all"_s);
    call.maxBodyBytes = limit;
    const auto result = ApiFixture::awaitTask(ApiTransport::send(call), 30000);
    QVERIFY(result.has_value());
    if (refused) {
        QVERIFY(!result->hasValue());
        // An oversized answer counts as a bad response, not as a lost connection, even if the
        // client stops reading early.
        QCOMPARE(result->error().kind, TransportErrorKind::badResponse);
    } else {
        QVERIFY(result->hasValue());
        // Two less than the body's 5002 bytes, since decoding removes the quotation marks.
        QCOMPARE((*result)->body.toString().size(), 5000);
    }
}

void HostileServersTest::largeAnswerIsDecodedWhole() {
    // Past the size that is decoded on a worker thread.
    QJsonArray places;
    // About 95 bytes an entry, some 380 KB together. Differing ids and changing letters make a
    // lost or misplaced entry visible in the comparison.
    for (int i = 0; i < 4000; ++i)
        places.append(
            QJsonObject{{u"place_id"_s, i}, {u"display_name"_s, QString(60, QChar(u'a' + i % 26))}});
    const QByteArray body = QJsonDocument(places).toJson(QJsonDocument::Compact);
    // Guards the test itself: if the threshold were raised above this body, the test would fail
    // here and not silently cover the other decoding path.
    QVERIFY(body.size() > ApiTransport::kDecodeOnWorkerBytes);
    m_server.enqueue(ScriptedAnswer::json(200, places));
    ApiGetBloc bloc;
    StateLog<ApiBloc> log(&bloc);
    bloc.add(ApiGetEvent(u"/project/all"_s));
    QVERIFY(log.waitFor(2, 15000));
    const ApiSuccessfulState *ok = log.last().get<ApiSuccessfulState>();
    QVERIFY(ok);
    // The GET machine puts a bare list under "data", so the whole array is compared there.
    QCOMPARE(ok->json.value(u"data"_s).toArray(), places);
}

// ---- a token the server forgot ----

void HostileServersTest::staleTokenGetIsSentAgainWithout() {
    m_store->values.insert(u"token"_s, u"stale"_s);
    m_server.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(400, invalidToken()));
    m_server.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonArray{}}}));
    ApiGetBloc bloc;
    StateLog<ApiBloc> log(&bloc);
    bloc.add(ApiGetEvent(u"/way/all"_s, {{u"page"_s, 1}}));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{u"data"_s, QJsonArray{}}}}));
    QCOMPARE(log.size(), 2); // waiting, then the public answer: no error in between

    const QList<RecordedRequest> sent = m_server.requests(u"/api/way/all"_s);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).header("Authorization"), "Token stale"_ba);
    QVERIFY(!sent.at(1).hasHeader("Authorization"));
    // The repeated request has to ask for the same page, so its query must match the first byte
    // for byte.
    QCOMPARE(sent.at(1).rawQuery, sent.at(0).rawQuery);
    QVERIFY(!m_store->values.contains(u"token"_s));
    QCOMPARE(m_notices, QStringList{S::of(nullptr).o_signed_out()});
}

void HostileServersTest::staleTokenNoticeOnceForConcurrentRequests() {
    m_store->values.insert(u"token"_s, u"stale"_s);
    // All three are refused together; the second tries then find the public feed.
    ScriptedAnswer refused = ScriptedAnswer::json(400, invalidToken());
    // Held answers wait for releaseHeld(). Otherwise the first refusal could remove the token
    // before the other requests were sent, and those would never be refused.
    refused.held = true;
    for (int i = 0; i < 3; ++i)
        m_server.enqueue(u"/api/way/all"_s, refused);
    // The three queued answers are used up by the refused requests, so the repeats fall through to
    // this one.
    m_server.setFallback(ScriptedAnswer::json(200, QJsonObject{}));
    ApiGetBloc a, b, c;
    StateLog<ApiBloc> la(&a), lb(&b), lc(&c);
    a.add(ApiGetEvent(u"/way/all"_s));
    b.add(ApiGetEvent(u"/way/all"_s));
    c.add(ApiGetEvent(u"/way/all"_s));
    QVERIFY(waitUntil([&] { return m_server.requests(u"/api/way/all"_s).size() == 3; }));
    m_server.releaseHeld();
    QVERIFY(la.waitFor(2) && lb.waitFor(2) && lc.waitFor(2));
    for (const auto *l : {&la, &lb, &lc})
        QVERIFY(l->last().is<ApiSuccessfulState>());
    QCOMPARE(m_notices.size(), 1);
    // Three refused requests and three repeats without the token. Each machine recovers by itself,
    // yet the user is told once.
    QCOMPARE(m_server.requests(u"/api/way/all"_s).size(), 6);
}

void HostileServersTest::refusedAgainWithoutTokenEnds() {
    m_store->values.insert(u"token"_s, u"stale"_s);
    // The same refusal is given however often the client asks. A repeat that was not limited to
    // one would go on without end; here the second refusal becomes an ordinary error.
    m_server.always(u"/api/way/all"_s, ScriptedAnswer::json(400, invalidToken()));
    ApiGetBloc bloc;
    StateLog<ApiBloc> log(&bloc);
    bloc.add(ApiGetEvent(u"/way/all"_s));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), ApiState(ApiErrorState{u"{detail: Invalid token.}"_s, 400}));
    QCoreApplication::processEvents();
    QCOMPARE(m_server.requests(u"/api/way/all"_s).size(), 2);
}

// ---- requests that work signed out ----

void HostileServersTest::signedOutRequestsCarryNoToken_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("token");

    QTest::newRow("send a recovery code") << u"forgot_email"_s << false;
    QTest::newRow("check a recovery code") << u"forgot_verify"_s << false;
    QTest::newRow("set the new password") << u"forgot_change"_s << false;
    // Verifying the signed-in user's own contact, or saving the profile, needs the token.
    QTest::newRow("check a verification code") << u"verify"_s << true;
    // "change" has no branch of its own in accountEvent() and reaches saveProfile() through its
    // last line.
    QTest::newRow("save the profile") << u"change"_s << true;
}

// A stale token is stored in each row and the server accepts anything, so the presence of the
// header depends on the endpoint alone.
void HostileServersTest::signedOutRequestsCarryNoToken() {
    QFETCH(QString, event);
    QFETCH(bool, token);
    m_store->values.insert(u"token"_s, u"stale"_s);
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"a***@b.c"_s}}));
    ApiPostBloc bloc;
    StateLog<ApiBloc> log(&bloc);
    bloc.add(accountEvent(event));
    QVERIFY(log.waitFor(2));
    QVERIFY(log.last().is<ApiSuccessfulState>());
    const RecordedRequest r = m_server.requests().value(0);
    QCOMPARE(r.hasHeader("Authorization"), token);
    // The stale token is left for the requests that need it to find out.
    QCOMPARE(m_store->values.value(u"token"_s), u"stale"_s);
}

// ---- the order of keys ----

void HostileServersTest::keyOrderOnTheWire_data() {
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("wire"); // the body, or the query of a GET

    // QJsonObject keeps its keys sorted and would write "lang" before "mail". These rows therefore
    // fail if a body is built through one on its way to the wire.
    QTest::newRow("forgot_email") << u"post"_s << u"/api/user/forgot_email"_s
                                  << R"({"mail":"a@b.c","lang":"en"})"_ba;
    QTest::newRow("forgot_verify") << u"post"_s << u"/api/user/forgot_verify"_s
                                   << R"({"code":"123456","type":"Forgot","mail":"a@b.c"})"_ba;
    QTest::newRow("forgot_change") << u"post"_s << u"/api/user/forgot_change"_s
                                   << R"({"token":"one-time","pass":"pw1","rep":"pw2"})"_ba;
    QTest::newRow("user change")
        << u"post"_s << u"/api/user/change"_s
        << R"({"site":"https://x.org","phone":"+7 1","about":"Hi \"you\"","email":"p@x.org"})"_ba;
    // Sorted keys would put "page" first. The row also fixes the encoding of the blank in "p 1" as
    // %20, not as a plus sign.
    QTest::newRow("project get") << u"get"_s << u"/api/project/get"_s << "project_id=p%201&page=1"_ba;
    QTest::newRow("login") << u"login"_s << u"/api/user/login"_s << R"({"username":"u","password":"pw1"})"_ba;
    QTest::newRow("register")
        << u"register"_s << u"/api/user/register"_s
        << R"({"username":"u","password":"pw1","password1":"pw1","email":"e@x.org","name":"N","country":"RU"})"_ba;
}

// Compares raw bytes, because parsing the body would lose the very order being tested.
void HostileServersTest::keyOrderOnTheWire() {
    QFETCH(QString, machine);
    QFETCH(QString, path);
    QFETCH(QByteArray, wire);
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    std::unique_ptr<ApiBloc> bloc;
    if (machine == u"post"_s) {
        auto *post = new ApiPostBloc;
        bloc.reset(post);
        post->add(accountEvent(path.section(u'/', -1)));
    } else if (machine == u"get"_s) {
        auto *get = new ApiGetBloc;
        bloc.reset(get);
        get->add(Endpoints::Projects::ways(u"p 1"_s, 1));
    } else if (machine == u"login"_s) {
        auto *login = new ApiLoginBloc;
        bloc.reset(login);
        login->add(ApiLoginEvent(u"u"_s, u"pw1"_s));
    } else {
        auto *reg = new ApiRegBloc;
        bloc.reset(reg);
        reg->add(ApiRegisterEvent(u"u"_s, u"pw1"_s, u"pw1"_s, u"e@x.org"_s, u"N"_s, u"RU"_s));
    }
    // Waits for the request to arrive, not for the outcome. The empty object is no usable sign-in
    // answer, but that has no bearing here.
    QVERIFY(waitUntil([&] { return !m_server.requests(path).isEmpty(); }));
    const RecordedRequest r = m_server.requests(path).first();
    QCOMPARE(machine == u"get"_s ? r.rawQuery : r.body, wire);
}

// The class is declared in a source file, so its moc output has to be included after it.
LORVANS_TEST_MAIN(HostileServersTest)
#include "tst_hostileservers.moc"
