// The POST and GET request machines against a scripted server: header sets,
// statuses, token handling, list wrapping, odd answers and event ordering.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiRegBloc.h"
#include "api/ExceptionText.h"
#include "api/OpenGet.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace TestSupport;
using ApiFixture::StateLog;

namespace {

// Expected where an error answer has an empty body, as with 404, 500 or an unfollowed 302. A body
// that is present but unreadable gives badAnswerText() instead.
QString otherText() {
    return QStringLiteral("Необработанное исключение");
}

// What the user sees for an error answer that is not JSON (an HTML page, a bare text).
QString badAnswerText() {
    return QStringLiteral("была вызвана неверным кодом статуса.");
}

// A gateway's 502/503/504: the server cannot be reached, whatever the gateway wrote.
QString unavailableText() {
    return QStringLiteral("Сервер сейчас недоступен. Попробуйте позже.");
}

// POST shows this for 401 and 403 whatever the body says. GET does not: its 401 row expects the
// body's own detail.
QString loginErrorText() {
    return QStringLiteral("Не верны логин и/или пароль");
}

// Builds an answer from exact bytes, for cases ScriptedAnswer::json cannot express, such as HTML
// or no body. An empty contentType leaves the header out altogether, so rawAnswer(204, {}, {}) has
// neither a body nor a type.
ScriptedAnswer rawAnswer(int status, const QByteArray &body, const QByteArray &contentType) {
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    if (!contentType.isEmpty())
        a.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return a;
}

} // namespace

// The server listens for the whole run, while init() resets its script and gives a new store
// before each row. Tests can therefore count requests from zero and assume nobody is signed in.
class RequestMachinesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void headerSets_data();
    void headerSets();
    void tokenReadAfreshPerRequest();
    void tokenNeverSentToAnotherOrigin();
    void postSendsJsonToPathUnderBase();

    void postAnswers_data();
    void postAnswers();
    void getAnswers_data();
    void getAnswers();
    void invalidTokenRemoval_data();
    void invalidTokenRemoval();
    void queryParametersKeepTheirValues();

    void unexpectedShapes_data();
    void unexpectedShapes();

    void refusedConnectionThenNextEventWorks();
    void concurrentEventsPublishInOrder();
    void equalStatesAreNotRepeated();
    void resetTwicePublishesOnce();
    void destroyedMachineAbortsItsRequest();
    void machineGoneBeforeItsPostStartsSendsNothing();

private:
    // Sends one request the way the named sender does and waits for it to end.
    void sendAs(const QString &sender);

    ScriptedServer m_server;
    // Set again in init() for each row. Tests use it in two ways: values holds the stored
    // settings, and log lists the accesses, such as "read token" or "delete token".
    RecordingSettingsStore *m_store = nullptr;
};

void RequestMachinesTest::initTestCase() {
    ApiFixture::setUpProcess();
    QVERIFY(m_server.listen());
}

void RequestMachinesTest::init() {
    ApiFixture::resetServer(m_server);
    // Starts without a token. A test that needs a signed-in user inserts one before adding its
    // event.
    m_store = installRecordingStore();
    // The error log skips a report that follows another too soon. Forgetting the last one keeps a
    // failure in one test from silencing a report in the next.
    ErrorLog::resetLastReport();
}

// Each branch waits before it returns, because the machine is a local object and destroying it
// would abort the request. A name that matches no branch sends nothing, which headerSets() notices
// by the empty request list.
void RequestMachinesTest::sendAs(const QString &sender) {
    // For login and registration an empty object is not a usable answer. That does not matter
    // here: two states are awaited whatever they are, and only the request is examined.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    if (sender == QStringLiteral("post")) {
        ApiPostBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiPostEvent(QStringLiteral("/probe"), {{QStringLiteral("a"), 1}}));
        QVERIFY(log.waitFor(2));
    } else if (sender == QStringLiteral("get")) {
        ApiGetBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiGetEvent(QStringLiteral("/probe")));
        QVERIFY(log.waitFor(2));
    } else if (sender == QStringLiteral("open_get")) {
        // open_get has no machine and no states; its task is awaited directly. The outer check
        // covers the wait, the inner one the answer.
        const auto result = ApiFixture::awaitTask(open_get(QStringLiteral("/probe")));
        QVERIFY(result && result->hasValue());
    } else if (sender == QStringLiteral("login")) {
        ApiLoginBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiLoginEvent(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(log.waitFor(2));
    } else if (sender == QStringLiteral("register")) {
        ApiRegBloc bloc;
        StateLog<ApiBloc> log(&bloc);
        bloc.add(ApiRegisterEvent(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("p"),
                                  QStringLiteral("e@x.org"), QStringLiteral("N"), QStringLiteral("RU")));
        QVERIFY(log.waitFor(2));
    }
}

void RequestMachinesTest::headerSets_data() {
    QTest::addColumn<QString>("sender");
    // Whether a token is in the store, as opposed to the last column, which says whether it is
    // sent. The two differ for open_get, login and register.
    QTest::addColumn<bool>("tokenStored");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("userAgent");
    QTest::addColumn<bool>("authorization");

    // Content-Type application/json goes with every JSON body and every GET of the set.
    QTest::newRow("post, token") << QStringLiteral("post") << true << true << true << true;
    // Without a token a POST loses the application's User-Agent together with the Authorization
    // header, whereas a GET in the same situation keeps its User-Agent. The two header sets are
    // not interchangeable.
    QTest::newRow("post, no token") << QStringLiteral("post") << false << true << false << false;
    QTest::newRow("get, token") << QStringLiteral("get") << true << true << true << true;
    QTest::newRow("get, no token") << QStringLiteral("get") << false << true << true << false;
    // open_get sends the same headers as a signed-out GET even though a token is stored.
    QTest::newRow("open_get, token stored") << QStringLiteral("open_get") << true << true << true << false;
    // A sign-in must not carry the token of an earlier one, so login and registration send none of
    // the three optional headers.
    QTest::newRow("login, token stored") << QStringLiteral("login") << true << false << false << false;
    QTest::newRow("register, token stored") << QStringLiteral("register") << true << false << false << false;
}

void RequestMachinesTest::headerSets() {
    QFETCH(QString, sender);
    QFETCH(bool, tokenStored);
    QFETCH(bool, accept);
    QFETCH(bool, userAgent);
    QFETCH(bool, authorization);
    if (tokenStored)
        m_store->values.insert(QStringLiteral("token"), QStringLiteral("secret-1"));

    sendAs(sender);
    // A failed QVERIFY inside sendAs() leaves only that function. Without this check the test
    // would carry on and report misleading header errors.
    if (QTest::currentTestFailed())
        return;

    const QList<RecordedRequest> sent = m_server.requests();
    QVERIFY(!sent.isEmpty());
    const RecordedRequest &r = sent.first();
    // A failed sign-in can be followed by a report from the error log. The request under test has
    // to be the first one recorded, and this confirms that it is.
    QVERIFY(r.path != QStringLiteral("/api/logs/data/"));
    QCOMPARE(r.header("Content-Type"), QByteArrayLiteral("application/json"));
    QCOMPARE(r.header("Accept") == "application/json", accept);
    // Compared as true or false: a false row passes when the header is absent and also when the
    // network library puts a default of its own there.
    QCOMPARE(QString::fromUtf8(r.header("User-Agent")) == ApiFixture::expectedUserAgent(), userAgent);
    QCOMPARE(r.hasHeader("Authorization"), authorization);
    if (authorization)
        QCOMPARE(r.header("Authorization"), QByteArrayLiteral("Token secret-1"));
}

// Sends three requests through one machine and changes the store between them. A token remembered
// by the machine would show up in the second or third request.
void RequestMachinesTest::tokenReadAfreshPerRequest() {
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    const QStringList tokens = {QStringLiteral("first"), QStringLiteral("second"), QString()};
    for (const QString &token : tokens) {
        // The empty string in the list stands for signing out: the entry is removed, not stored as
        // an empty token.
        if (token.isEmpty())
            m_store->values.remove(QStringLiteral("token"));
        else
            m_store->values.insert(QStringLiteral("token"), token);
        m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("n"), token}}));
        // The log keeps growing over the rounds, so the wait is relative: the three rounds end at
        // 2, 4 and 6 states.
        const int before = log.size();
        get.add(ApiGetEvent(QStringLiteral("/user/my")));
        QVERIFY(log.waitFor(before + 2));
    }
    const QList<RecordedRequest> sent = m_server.requests(QStringLiteral("/api/user/my"));
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].header("Authorization"), QByteArrayLiteral("Token first"));
    QCOMPARE(sent[1].header("Authorization"), QByteArrayLiteral("Token second"));
    QVERIFY(!sent[2].hasHeader("Authorization"));
    // One read for each request. Fewer would mean a cached token, more would mean the store is
    // asked several times for the same request.
    QCOMPARE(m_store->log.count(QStringLiteral("read token")), 3);
}

void RequestMachinesTest::tokenNeverSentToAnotherOrigin() {
    // A second server stands for a foreign site. It has its own origin, which is what decides
    // whether the token may go along.
    ScriptedServer other;
    QVERIFY(other.listen());
    // A fallback suits both requests, whose order of arrival is not fixed.
    other.setFallback(ScriptedAnswer::json(200, QJsonObject{}));
    m_store->values.insert(QStringLiteral("token"), QStringLiteral("secret-2"));

    ApiPostBloc post;
    ApiGetBloc get;
    StateLog<ApiBloc> postLog(&post);
    StateLog<ApiBloc> getLog(&get);
    // An event may hold a full URL instead of a path. It is then used as it is and not placed
    // under the platform's base address.
    post.add(ApiPostEvent(other.origin() + QStringLiteral("/collect")));
    get.add(ApiGetEvent(other.origin() + QStringLiteral("/collect")));
    QVERIFY(postLog.waitFor(2));
    QVERIFY(getLog.waitFor(2));

    // Has to come before the loop, which would pass without checking anything if no request had
    // arrived.
    QCOMPARE(other.requests().size(), 2);
    for (const RecordedRequest &r : other.requests())
        QVERIFY2(!r.hasHeader("Authorization"), r.method.constData());
    // The same full URL on the platform's own origin does carry it.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    get.add(ApiGetEvent(m_server.origin() + QStringLiteral("/api/user/my")));
    // Two states came from the foreign request and two more come from this one.
    QVERIFY(getLog.waitFor(4));
    QCOMPARE(m_server.requests(QStringLiteral("/api/user/my")).value(0).header("Authorization"),
             QByteArrayLiteral("Token secret-2"));
}

void RequestMachinesTest::postSendsJsonToPathUnderBase() {
    m_server.enqueue(ScriptedAnswer::json(201, QJsonObject{{QStringLiteral("id"), 7}}));
    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    // An ampersand, Cyrillic letters, a list and a fraction: values that form encoding or text
    // conversion would alter, while a JSON body brings them back unchanged.
    const QJsonObject data{{QStringLiteral("name"), QStringLiteral("Дорога & мост")},
                           {QStringLiteral("tags"), QJsonArray{1, 2}},
                           {QStringLiteral("price"), 10.5}};
    post.add(ApiPostEvent(QStringLiteral("/way/add"), data));
    QVERIFY(log.waitFor(2));

    const QList<RecordedRequest> requests = m_server.requests(); // a copy: held for the checks
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &r = requests.first();
    QCOMPARE(r.method, QByteArrayLiteral("POST"));
    QCOMPARE(r.path, QStringLiteral("/api/way/add"));
    // Compares parsed values, so the order of the keys plays no part here.
    QCOMPARE(r.json(), QJsonValue(data));
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("id"), 7}}}));
}

// Pairs an answer with the state a POST must end in. The text of an error depends on the status,
// on whether the body is JSON and on whether its "info" is a known word; the order in which these
// count is what the rows pin down.
void RequestMachinesTest::postAnswers_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<ApiState>("expected");

    const QJsonObject ok{{QStringLiteral("info"), QStringLiteral("ok")}, {QStringLiteral("data"), 1}};
    QTest::newRow("200 object") << ScriptedAnswer::json(200, ok) << ApiState(ApiSuccessfulState{ok});
    QTest::newRow("201 object") << ScriptedAnswer::json(201, ok) << ApiState(ApiSuccessfulState{ok});
    // An answer without content still counts as a success and yields an empty object.
    QTest::newRow("204 empty") << rawAnswer(204, {}, {}) << ApiState(ApiSuccessfulState{});
    QTest::newRow("401") << ScriptedAnswer::json(401,
                                                 QJsonObject{{QStringLiteral("detail"), QStringLiteral("x")}})
                         << ApiState(ApiErrorState{loginErrorText(), 401});
    // An empty object would have given nothing to show, but the status decides first, so the text
    // is the same as for 401 with a detail.
    QTest::newRow("403") << ScriptedAnswer::json(403, QJsonObject{})
                         << ApiState(ApiErrorState{loginErrorText(), 403});
    // An object without a known "info" is shown whole, in a notation without quotation marks:
    // {"email":["Bad."]} reads {email: [Bad.]}.
    QTest::newRow("422 object") << ScriptedAnswer::json(422,
                                                        QJsonObject{{QStringLiteral("email"),
                                                                     QJsonArray{QStringLiteral("Bad.")}}})
                                << ApiState(ApiErrorState{QStringLiteral("{email: [Bad.]}"), 422});
    // A JSON string is meant as a message and shown as it is. The next row sends the same words
    // without quotation marks, which is not JSON, and gets the general text.
    QTest::newRow("400 JSON text") << ScriptedAnswer::json(400, QStringLiteral("Плохой запрос"))
                                   << ApiState(ApiErrorState{QStringLiteral("Плохой запрос"), 400});
    QTest::newRow("400 bare text") << ScriptedAnswer::text(400, "Плохой запрос")
                                   << ApiState(ApiErrorState{badAnswerText(), 400});
    QTest::newRow("500 html") << rawAnswer(500, "<h1>Server Error</h1>", "text/html")
                              << ApiState(ApiErrorState{badAnswerText(), 500});
    QTest::newRow("404 empty") << rawAnswer(404, {}, {}) << ApiState(ApiErrorState{otherText(), 404});
    // A word the tables know reads as its text; an unknown one keeps the answer as it came.
    QTest::newRow("400 known info")
        << ScriptedAnswer::json(400,
                                QJsonObject{{QStringLiteral("data"), QJsonValue()},
                                            {QStringLiteral("info"), QStringLiteral("site_not_correct")},
                                            {QStringLiteral("log"), QStringLiteral("site must be http(s)")}})
        << ApiState(ApiErrorState{QStringLiteral("Адрес сайта указан неверно."), 400});
    // The members appear in sorted order, and the empty "log" still leaves its name and colon
    // behind, hence the blank before the closing brace.
    QTest::newRow("400 unknown info")
        << ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("info"), QStringLiteral("not_a_word")},
                                                 {QStringLiteral("log"), QString()}})
        << ApiState(ApiErrorState{QStringLiteral("{info: not_a_word, log: }"), 400});
    // The word itself is known, but it sits in a list. Only a plain text in "info" is looked up,
    // so the object is shown whole.
    QTest::newRow("400 info not a text")
        << ScriptedAnswer::json(
               400, QJsonObject{{QStringLiteral("info"), QJsonArray{QStringLiteral("email_exist")}}})
        << ApiState(ApiErrorState{QStringLiteral("{info: [email_exist]}"), 400});
    // For 502 the gateway's own detail is dropped, whereas a 422 shows its body.
    QTest::newRow("502 detail") << ScriptedAnswer::json(502, QJsonObject{{QStringLiteral("detail"),
                                                                          QStringLiteral("Bad gateway")}})
                                << ApiState(ApiErrorState{unavailableText(), 502});
    QTest::newRow("504 html") << rawAnswer(504, "<html>Gateway Timeout</html>", "text/html")
                              << ApiState(ApiErrorState{unavailableText(), 504});
    QTest::newRow("503 empty") << rawAnswer(503, {}, {}) << ApiState(ApiErrorState{unavailableText(), 503});
    // A gateway status whose body names a known word still says what the server said.
    QTest::newRow("503 known info")
        << ScriptedAnswer::json(503,
                                QJsonObject{{QStringLiteral("info"), QStringLiteral("data_not_correct")}})
        << ApiState(ApiErrorState{QStringLiteral("Данные не корректо заполнены."), 503});
    // Only reads follow redirects: a POST answered with a redirect gets that status.
    ScriptedAnswer redirect = rawAnswer(302, {}, {});
    // The target is on the same server, so a redirect that was followed would be recorded there.
    // postAnswers() checks that no such request came in.
    redirect.headers.append({QByteArrayLiteral("Location"), QByteArrayLiteral("/api/elsewhere")});
    QTest::newRow("302 not followed") << redirect << ApiState(ApiErrorState{otherText(), 302});
}

void RequestMachinesTest::postAnswers() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(ApiState, expected);
    m_server.enqueue(answer);
    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    post.add(ApiPostEvent(QStringLiteral("/shop/cart/add/"), {{QStringLiteral("way_id"), 3}}));
    QVERIFY(log.waitFor(2));
    // The first state is the waiting one and the second is the outcome. The count further down
    // makes sure nothing was published in between or afterwards.
    QCOMPARE(log.states().first(), ApiState(ApiAwaitState{}));
    QCOMPARE(log.last(), expected);
    // The machine's current state has to agree with the last one it announced, since a listener
    // may use either.
    QCOMPARE(post.state(), expected);
    QCOMPARE(log.size(), 2);
    QCOMPARE(m_server.requests(QStringLiteral("/api/elsewhere")).size(), 0);
}

// The counterpart of postAnswers_data() for GET. Results differ from POST in places: a list is
// accepted, 401 shows the body, and an error object holding "log" and "info" is reduced to its
// "info".
void RequestMachinesTest::getAnswers_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<ApiState>("expected");

    const QJsonObject way{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("M-11")}};
    const QJsonArray list{QJsonObject{{QStringLiteral("id"), 1}}, QJsonObject{{QStringLiteral("id"), 2}}};
    QTest::newRow("200 object") << ScriptedAnswer::json(200, way) << ApiState(ApiSuccessfulState{way});
    // A success state holds an object, so a bare list is wrapped: the list goes under "data",
    // "info" becomes "not_server" and "log" is empty. Code reading the state finds lists under
    // "data".
    QTest::newRow("200 list wrapped")
        << ScriptedAnswer::json(200, list)
        << ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("info"), QStringLiteral("not_server")},
                                                   {QStringLiteral("data"), list},
                                                   {QStringLiteral("log"), QString()}}});
    // An empty list is a proper result and not an error; it is wrapped in the same way.
    QTest::newRow("200 empty list") << ScriptedAnswer::json(200, QJsonArray{})
                                    << ApiState(ApiSuccessfulState{
                                           QJsonObject{{QStringLiteral("info"), QStringLiteral("not_server")},
                                                       {QStringLiteral("data"), QJsonArray{}},
                                                       {QStringLiteral("log"), QString()}}});
    QTest::newRow("401 detail") << ScriptedAnswer::json(401, QJsonObject{{QStringLiteral("detail"),
                                                                          QStringLiteral("Нет доступа")}})
                                << ApiState(ApiErrorState{QStringLiteral("{detail: Нет доступа}"), 401});
    QTest::newRow("404 JSON text") << ScriptedAnswer::json(404, QStringLiteral("Not Found"))
                                   << ApiState(ApiErrorState{QStringLiteral("Not Found"), 404});
    QTest::newRow("404 bare text") << ScriptedAnswer::text(404, "Not Found")
                                   << ApiState(ApiErrorState{badAnswerText(), 404});
    QTest::newRow("400 html") << rawAnswer(400, "<html><body>Bad Request</body></html>", "text/html")
                              << ApiState(ApiErrorState{badAnswerText(), 400});
    // With both "log" and "info" present, only the "info" text is shown, even though it is not in
    // the tables. The trace in "log" does not reach the user.
    QTest::newRow("500 error record")
        << ScriptedAnswer::json(500,
                                QJsonObject{{QStringLiteral("log"), QStringLiteral("trace")},
                                            {QStringLiteral("info"), QStringLiteral("Сервер недоступен")}})
        << ApiState(ApiErrorState{QStringLiteral("Сервер недоступен"), 500});
    // The same reduction, followed by a lookup: "email_exist" is a known word and is replaced by
    // its text.
    QTest::newRow("500 error record, known info")
        << ScriptedAnswer::json(500, QJsonObject{{QStringLiteral("log"), QStringLiteral("trace")},
                                                 {QStringLiteral("info"), QStringLiteral("email_exist")}})
        << ApiState(ApiErrorState{QStringLiteral("Данная почта уже занята."), 500});
    // For 404 a JSON string is shown as it came. For 503 the gateway text takes its place.
    QTest::newRow("503 JSON text") << ScriptedAnswer::json(503, QStringLiteral("Maintenance"))
                                   << ApiState(ApiErrorState{unavailableText(), 503});
    QTest::newRow("503 html") << rawAnswer(503, "<html><h1>Maintenance</h1></html>", "text/html")
                              << ApiState(ApiErrorState{unavailableText(), 503});
    QTest::newRow("502 detail") << ScriptedAnswer::json(502, QJsonObject{{QStringLiteral("detail"),
                                                                          QStringLiteral("Bad gateway")}})
                                << ApiState(ApiErrorState{unavailableText(), 502});
    QTest::newRow("500 empty") << rawAnswer(500, {}, {}) << ApiState(ApiErrorState{otherText(), 500});
    // A status beyond the usual range is handled like a server error: "info" is taken from the
    // record and 600 is passed on unchanged.
    QTest::newRow("600 record") << ScriptedAnswer::json(
                                       600, QJsonObject{{QStringLiteral("log"), QString()},
                                                        {QStringLiteral("info"), QStringLiteral("odd")}})
                                << ApiState(ApiErrorState{QStringLiteral("odd"), 600});
}

// The parameter is given as the number 5 and must appear in the query as id=5.
void RequestMachinesTest::getAnswers() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(ApiState, expected);
    m_server.enqueue(answer);
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/way/get"), {{QStringLiteral("id"), 5}}));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.states().first(), ApiState(ApiAwaitState{}));
    QCOMPARE(log.last(), expected);
    QCOMPARE(log.size(), 2);
    const RecordedRequest r = m_server.requests(QStringLiteral("/api/way/get")).value(0);
    QCOMPARE(r.method, QByteArrayLiteral("GET"));
    QCOMPARE(r.rawQuery, QByteArrayLiteral("id=5"));
}

// The token is removed when the answer is 400 or 401 and says exactly that the token is invalid.
// Rows that miss one of these conditions leave it alone, so an unrelated error does not sign the
// user out.
void RequestMachinesTest::invalidTokenRemoval_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("removed");
    // The text shown when the token stays. Rows with removal end in the success of the repeated
    // request.
    QTest::addColumn<QString>("message");

    const QJsonObject invalid{{QStringLiteral("detail"), QStringLiteral("Invalid token.")}};
    QTest::newRow("400 invalid token")
        << ScriptedAnswer::json(400, invalid) << true << QStringLiteral("{detail: Invalid token.}");
    QTest::newRow("401 invalid token")
        << ScriptedAnswer::json(401, invalid) << true << QStringLiteral("{detail: Invalid token.}");
    // A copy with one more member. The rule asks for the detail alone, so this answer is an
    // ordinary error, shown with its keys sorted.
    QJsonObject more = invalid;
    more.insert(QStringLiteral("code"), 1);
    QTest::newRow("400 with more members")
        << ScriptedAnswer::json(400, more) << false << QStringLiteral("{code: 1, detail: Invalid token.}");
    QTest::newRow("400 other detail")
        << ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not found.")}})
        << false << QStringLiteral("{detail: Not found.}");
    // The token goes by what the answer says; the bare text is still no message for a user.
    QTest::newRow("400 as text") << ScriptedAnswer::text(400, "{detail: Invalid token.}") << true
                                 << badAnswerText();
    // The words match, but a 500 says the server is in trouble and is no verdict on the token.
    QTest::newRow("500 invalid token")
        << ScriptedAnswer::json(500, invalid) << false << QStringLiteral("{detail: Invalid token.}");
}

// Covers both outcomes of a refused GET. Either the token goes and the request is repeated, or it
// stays and the error is published; the store, the store's log and the number of requests must
// agree on which.
void RequestMachinesTest::invalidTokenRemoval() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    m_store->values.insert(QStringLiteral("token"), QStringLiteral("stale"));
    m_server.enqueue(answer);
    // A removed token sends the GET once more, without it.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("id"), -1}}));
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/user/my")));
    QVERIFY(log.waitFor(2));
    // The id -1 occurs only in the second scripted answer, so finding it proves that the request
    // was sent again. In the other case that answer stays in the queue.
    if (removed)
        QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("id"), -1}}}));
    else
        QCOMPARE(log.last(), ApiState(ApiErrorState{message, answer.status}));
    QCOMPARE(!m_store->values.contains(QStringLiteral("token")), removed);
    // The entry must be gone through a delete that reached the store, and where it stays no delete
    // may have been tried.
    QCOMPARE(m_store->log.contains(QStringLiteral("delete token")), removed);
    const QList<RecordedRequest> sent = m_server.requests(QStringLiteral("/api/user/my"));
    QCOMPARE(sent.size(), removed ? 2 : 1);
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Token stale"));
    if (removed)
        QVERIFY(!sent.last().hasHeader("Authorization"));
}

void RequestMachinesTest::queryParametersKeepTheirValues() {
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    // The value of "q" is full of characters that have a meaning in a URL. Unencoded, "&" would
    // begin a new parameter, "#" would cut off the rest and "+" could be read as a blank.
    get.add(ApiGetEvent(
        QStringLiteral("/way/search/"),
        {{QStringLiteral("q"), QStringLiteral("a&b=c+d #é/?")},
         {QStringLiteral("page"), 2},
         {QStringLiteral("season"), QJsonArray{QStringLiteral("winter"), QStringLiteral("summer")}},
         {QStringLiteral("hd"), true}}));
    QVERIFY(log.waitFor(2));
    const RecordedRequest r = m_server.requests(QStringLiteral("/api/way/search/")).value(0);
    QCOMPARE(r.path, QStringLiteral("/api/way/search/"));
    // Sorted by name and not in the order written above, because the parameters pass through a
    // QJsonObject. A list becomes one item per element under the same name, with the elements in
    // their own order.
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("hd"), QStringLiteral("true")},
        {QStringLiteral("page"), QStringLiteral("2")},
        {QStringLiteral("q"), QStringLiteral("a&b=c+d #é/?")},
        {QStringLiteral("season"), QStringLiteral("winter")},
        {QStringLiteral("season"), QStringLiteral("summer")},
    };
    QCOMPARE(r.queryItems(), expected);
}

// Answers that are well-formed HTTP but not what the sender can use. Each must end in an error
// state that keeps the received status, even when that is 200.
void RequestMachinesTest::unexpectedShapes_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");

    const QString badResponse = QStringLiteral("была вызвана неверным кодом статуса.");
    // Lists are wrapped for GET only; a POST answered with one is an error.
    QTest::newRow("post 200 list") << QStringLiteral("post") << ScriptedAnswer::json(200, QJsonArray{1})
                                   << badResponse;
    QTest::newRow("post 200 text") << QStringLiteral("post") << ScriptedAnswer::text(200, "OK")
                                   << badResponse;
    QTest::newRow("post 200 number") << QStringLiteral("post") << ScriptedAnswer::json(200, 5) << badResponse;
    QTest::newRow("get 200 text") << QStringLiteral("get") << ScriptedAnswer::text(200, "<html>")
                                  << badResponse;
    // null is valid JSON, yet neither an object nor a list, so there is nothing to put into a
    // success state.
    QTest::newRow("get 200 null") << QStringLiteral("get") << ScriptedAnswer::json(200, QJsonValue())
                                  << badResponse;
    // "info" is a number and there is no "log", so this is not an error record and the object is
    // shown whole.
    QTest::newRow("get 500 object, no record")
        << QStringLiteral("get") << ScriptedAnswer::json(500, QJsonObject{{QStringLiteral("info"), 3}})
        << QStringLiteral("{info: 3}");
    QTest::newRow("get 502 list") << QStringLiteral("get")
                                  << ScriptedAnswer::json(502, QJsonArray{QStringLiteral("x")})
                                  << unavailableText();
    QTest::newRow("login 200 text") << QStringLiteral("login") << ScriptedAnswer::text(200, "welcome")
                                    << badResponse;
    // The number is not converted to the text "12", which would then be stored as a token.
    QTest::newRow("login 200 token not a text")
        << QStringLiteral("login")
        << ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("auth_token"), 12}}) << badResponse;
    QTest::newRow("register 200 data not a text")
        << QStringLiteral("register")
        << ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("data"), true}}) << badResponse;
    QTest::newRow("register 200 list")
        << QStringLiteral("register") << ScriptedAnswer::json(200, QJsonArray{}) << badResponse;
    // A refused registration without a usable text under "data" falls back to showing the whole
    // body. The next row does the same with a list there.
    QTest::newRow("register 400 without data")
        << QStringLiteral("register")
        << ScriptedAnswer::json(
               400, QJsonObject{{QStringLiteral("email"), QJsonArray{QStringLiteral("Invalid.")}}})
        << QStringLiteral("{email: [Invalid.]}");
    QTest::newRow("register 400 data a list")
        << QStringLiteral("register")
        << ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("data"), QJsonArray{}}})
        << QStringLiteral("{data: []}");
    QTest::newRow("register 400 empty")
        << QStringLiteral("register") << rawAnswer(400, {}, {}) << otherText();
}

void RequestMachinesTest::unexpectedShapes() {
    QFETCH(QString, sender);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    m_store->values.insert(QStringLiteral("token"), QStringLiteral("kept"));
    m_server.enqueue(answer);

    // The machines take different event types but share ApiBloc, so they are created separately
    // and then watched through the common base. Names other than the first three lead to
    // registration.
    std::unique_ptr<ApiBloc> bloc;
    if (sender == QStringLiteral("post")) {
        auto *b = new ApiPostBloc;
        bloc.reset(b);
        b->add(ApiPostEvent(QStringLiteral("/x")));
    } else if (sender == QStringLiteral("get")) {
        auto *b = new ApiGetBloc;
        bloc.reset(b);
        b->add(ApiGetEvent(QStringLiteral("/x")));
    } else if (sender == QStringLiteral("login")) {
        auto *b = new ApiLoginBloc;
        bloc.reset(b);
        b->add(ApiLoginEvent(QStringLiteral("u"), QStringLiteral("p")));
    } else {
        auto *b = new ApiRegBloc;
        bloc.reset(b);
        b->add(ApiRegisterEvent(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("p"),
                                QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("RU")));
    }
    // Watches the state itself instead of counting, because the waiting state was published before
    // anything could be attached.
    QVERIFY(waitUntil([&] { return bloc->state().is<ApiErrorState>(); }));
    QCOMPARE(bloc->state(), ApiState(ApiErrorState{message, answer.status}));
    // An unusable answer never touches the stored token.
    QCOMPARE(m_store->values.value(QStringLiteral("token")), QStringLiteral("kept"));
}

void RequestMachinesTest::refusedConnectionThenNextEventWorks() {
    // Opened only to obtain a free port number. Once it is closed nobody listens there, and a
    // connection attempt is refused at once instead of timing out.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    post.add(ApiPostEvent(QStringLiteral("http://127.0.0.1:%1/api/x").arg(port)));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(),
             ApiState(ApiErrorState{ExceptionText::transportText(TransportErrorKind::connectionError),
                                    std::nullopt}));

    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("ok"), true}}));
    post.add(ApiPostEvent(QStringLiteral("/x")));
    // The log now holds waiting, error, waiting, success. The second waiting state shows that the
    // error did not leave the machine stuck.
    QVERIFY(log.waitFor(4));
    QCOMPARE(log.states()[2], ApiState(ApiAwaitState{}));
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{{QStringLiteral("ok"), true}}}));
}

// States follow the order in which answers arrive, not the order in which events were added. A
// machine does not queue its events: the second request goes out while the first is still open.
void RequestMachinesTest::concurrentEventsPublishInOrder() {
    ScriptedAnswer slow =
        ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("which"), QStringLiteral("slow")}});
    slow.held = true;
    // Scripted by path, so each request gets its own answer whichever reaches the server first.
    m_server.enqueue(QStringLiteral("/api/slow"), slow);
    m_server.enqueue(
        QStringLiteral("/api/fast"),
        ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("which"), QStringLiteral("fast")}}));

    ApiGetBloc get;
    StateLog<ApiBloc> log(&get);
    get.add(ApiGetEvent(QStringLiteral("/slow")));
    get.add(ApiGetEvent(QStringLiteral("/fast")));
    // Two states after two events: one waiting state and the fast answer. The second event would
    // publish the waiting state again, but an equal state is not repeated.
    QVERIFY(log.waitFor(2));
    QVERIFY(waitUntil([&] { return m_server.requests(QStringLiteral("/api/slow")).size() == 1; }));
    m_server.releaseHeld();
    QVERIFY(log.waitFor(3));

    const QList<ApiState> expected = {
        ApiAwaitState{},
        ApiSuccessfulState{QJsonObject{{QStringLiteral("which"), QStringLiteral("fast")}}},
        ApiSuccessfulState{QJsonObject{{QStringLiteral("which"), QStringLiteral("slow")}}},
    };
    QCOMPARE(log.states(), expected);
}

void RequestMachinesTest::equalStatesAreNotRepeated() {
    // Two requests under way at once that fail alike: one await, one error.
    int reports = 0;
    // The error log asks for the time when it handles an error, so counting the calls shows how
    // many have been handled; the states cannot, as the second error is not published. A constant
    // zero puts both errors at the same moment, and the second report is skipped.
    ErrorLog::setClock([&reports] {
        ++reports;
        return qint64(0);
    });
    ScriptedAnswer heldFailure = ScriptedAnswer::json(500, QStringLiteral("down"));
    heldFailure.held = true;
    m_server.enqueue(heldFailure);
    m_server.enqueue(heldFailure);
    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    post.add(ApiPostEvent(QStringLiteral("/a")));
    post.add(ApiPostEvent(QStringLiteral("/a")));
    // Both requests have to be under way before either is answered. If the first failed earlier,
    // the second would begin with a waiting state of its own.
    QVERIFY(waitUntil([&] { return m_server.requests(QStringLiteral("/api/a")).size() == 2; }));
    // Announces the expected message. Qt Test also fails the test if it does not appear, so this
    // checks that the second report was held back.
    QTest::ignoreMessage(QtInfoMsg, "Logging skipped: too frequent");
    m_server.releaseHeld();
    // Both errors have been handled once both went to the error log.
    QVERIFY(waitUntil([&] { return reports == 2; }));
    // The clock refers to the local counter, so the default is put back as soon as the count has
    // been taken.
    ErrorLog::setClock({});

    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    post.add(ApiPostEvent(QStringLiteral("/b")));
    // Four states in total: two from the failed pair, two from this request. Had the pair been
    // published in full there would be more.
    QVERIFY(log.waitFor(4));
    const QList<ApiState> expected = {ApiAwaitState{}, ApiErrorState{QStringLiteral("down"), 500},
                                      ApiAwaitState{}, ApiSuccessfulState{}};
    QCOMPARE(log.states(), expected);
}

void RequestMachinesTest::resetTwicePublishesOnce() {
    ApiPostBloc post;
    StateLog<ApiBloc> log(&post);
    QCOMPARE(post.state(), ApiState(ApiInitial{}));
    // The machine is already in ApiInitial, yet its first reset publishes the state. From then on
    // a reset is silent if the last published state was the same.
    post.reset();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.last(), ApiState(ApiInitial{}));
    post.reset();
    QCOMPARE(log.size(), 1);

    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    post.add(ApiPostEvent(QStringLiteral("/x")));
    // The initial state from the reset, then waiting and success.
    QVERIFY(log.waitFor(3));
    post.reset();
    post.reset();
    // A success lies in between, so the first of the two resets publishes again and the second
    // adds nothing.
    QCOMPARE(log.size(), 4);
    QCOMPARE(log.last(), ApiState(ApiInitial{}));
}

void RequestMachinesTest::destroyedMachineAbortsItsRequest() {
    ScriptedAnswer held = ScriptedAnswer::json(200, QJsonObject{});
    held.held = true;
    m_server.enqueue(QStringLiteral("/api/pending"), held);
    // A plain pointer, because the machine has to be deleted in the middle of the test while its
    // request is still open.
    auto *get = new ApiGetBloc;
    int published = 0;
    // The counter is a local of the test and outlives the machine, so it can still be read after
    // the deletion.
    connect(get, &ApiBloc::stateChanged, this, [&published] { ++published; });
    get->add(ApiGetEvent(QStringLiteral("/pending")));
    QVERIFY(waitUntil([&] { return m_server.requests(QStringLiteral("/api/pending")).size() == 1; }));
    // The waiting state. This number must not change any more.
    QCOMPARE(published, 1);
    delete get;
    // Released after the deletion: an answer that was still being listened for would now reach a
    // machine that no longer exists.
    m_server.releaseHeld();

    // Later requests still work, and the aborted one published and reported nothing.
    m_server.enqueue(ScriptedAnswer::json(200, QJsonObject{}));
    ApiGetBloc next;
    StateLog<ApiBloc> log(&next);
    next.add(ApiGetEvent(QStringLiteral("/after")));
    // A complete exchange gives the event loop time to deliver anything left over from the aborted
    // request before the counts are read.
    QVERIFY(log.waitFor(2));
    QCOMPARE(published, 1);
    // An abort caused by deleting the machine is not an error and must not be reported as one.
    QCOMPARE(m_server.requests(QStringLiteral("/api/logs/data/")).size(), 0);
}

void RequestMachinesTest::machineGoneBeforeItsPostStartsSendsNothing() {
    // A request with a body leaves on the next turn of the event loop: a machine deleted
    // before then (a screen left at once) must keep it from going out and from resuming.
    m_server.always(QStringLiteral("/api/gone"), ScriptedAnswer::json(200, QJsonObject{}));
    auto *post = new ApiPostBloc;
    int published = 0;
    connect(post, &ApiBloc::stateChanged, this, [&published] { ++published; });
    post->add(ApiPostEvent(QStringLiteral("/gone"), {{QStringLiteral("search"), QStringLiteral("a")}}));
    // The waiting state is published inside add(), before the request has left. Nothing between
    // here and the deletion runs the event loop, so the request is still pending when its machine
    // goes.
    QCOMPARE(published, 1);
    delete post;

    // A POST sent after it, which would leave after it, gets its answer ...
    m_server.enqueue(QStringLiteral("/api/after"), ScriptedAnswer::json(200, QJsonObject{}));
    ApiPostBloc next;
    StateLog<ApiBloc> log(&next);
    // It has a body as well, and so leaves by the same delayed route as the deleted machine's
    // request.
    next.add(ApiPostEvent(QStringLiteral("/after"), {{QStringLiteral("a"), 1}}));
    QVERIFY(log.waitFor(2));
    QCOMPARE(log.last(), ApiState(ApiSuccessfulState{QJsonObject{}}));
    // ... while the deleted machine's request never reaches the server.
    QVERIFY(!waitUntil([&] { return !m_server.requests(QStringLiteral("/api/gone")).isEmpty(); }, 1000));
    // Still the one waiting state: neither an answer nor an error was published for the deleted
    // machine.
    QCOMPARE(published, 1);
    QCOMPARE(m_server.requests(QStringLiteral("/api/logs/data/")).size(), 0);
}

LORVANS_TEST_GUILESS_MAIN(RequestMachinesTest)
#include "tst_requestmachines.moc"
