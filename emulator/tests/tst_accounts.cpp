// Sign-in, registration, password storage and token checks.
#include "database.h"
#include "testserver.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Exercises accounts from the outside, through real HTTP requests, and looks into the database
// only for what no answer shows. One emulator on a fresh folder serves the whole class, so
// accounts made by one test or data row are still there for the next. Each method ending in _data
// supplies the rows for the test of the same name, and QtTest runs the tests in the order they are
// declared.
const QRegularExpression kTokenPattern(u"^[0-9a-f]{40}$"_s);

// A form that registration accepts as it stands, with both password fields equal. The tests start
// from it and change what they need. The name is not ASCII, so the request also carries multi-byte
// UTF-8.
QJsonObject signUpBody(const QString &username, const QString &email) {
    return {{u"username"_s, username}, {u"password"_s, u"Secret-123"_s}, {u"password1"_s, u"Secret-123"_s},
            {u"email"_s, email},       {u"name"_s, u"Пётр Иванов"_s},    {u"country"_s, u"RU"_s}};
}

} // namespace

class TstAccounts : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, and a failure here skips the whole class.
    // createUser marks the account as verified by default, which login() relies on when it expects
    // verify_email to be true.
    void initTestCase() {
        QVERIFY(m_server.start());
        m_server.createUser(u"ann"_s); // password "ann-pass"
    }

    void login_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer"); // empty: a token is expected

        QTest::newRow("right password") << R"({"username":"ann","password":"ann-pass"})"_ba
                                        << "application/json"_ba << 200 << QByteArray();
        // Only the case of the last letter differs, so a comparison that ignores case would let
        // this row in.
        QTest::newRow("wrong password")
            << R"({"username":"ann","password":"ann-pasS"})"_ba
            << "application/json"_ba << 400
            << R"({"non_field_errors":["Unable to log in with provided credentials."]})"_ba;
        // The answer is byte for byte that of a wrong password, so a caller cannot tell from it
        // whether the account exists.
        QTest::newRow("unknown user")
            << R"({"username":"nobody","password":"ann-pass"})"_ba
            << "application/json"_ba << 400
            << R"({"non_field_errors":["Unable to log in with provided credentials."]})"_ba;
        QTest::newRow("user name differs in case")
            << R"({"username":"Ann","password":"ann-pass"})"_ba
            << "application/json"_ba << 400
            << R"({"non_field_errors":["Unable to log in with provided credentials."]})"_ba;
        QTest::newRow("password missing")
            << R"({"username":"ann"})"_ba
            << "application/json"_ba << 400 << R"({"password":["This field is required."]})"_ba;
        // The body is the one that signs in above; the content type alone causes the 415.
        QTest::newRow("JSON sent as plain text")
            << R"({"username":"ann","password":"ann-pass"})"_ba
            << "text/plain"_ba << 415
            << "{\"detail\":\"Unsupported media type \\\"text/plain\\\" in request.\"}"_ba;
        // The answer stays empty although the status is 400: login() then checks only how the
        // message begins.
        QTest::newRow("broken JSON") << R"({"username":"ann",)"_ba
                                     << "application/json"_ba << 400 << QByteArray();
        // Sign-in takes URL-encoded form fields as well as JSON.
        QTest::newRow("form fields") << "username=ann&password=ann-pass"_ba
                                     << "application/x-www-form-urlencoded"_ba << 200 << QByteArray();
    }

    void login() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);

        // postRaw passes the row's bytes and content type through unchanged; post() would always
        // send well-formed JSON.
        const Answer reply =
            m_server.http().postRaw("/api/user/login", body.toStdString(), contentType.toStdString());
        QCOMPARE(reply.status, status);
        if (status == 200) {
            const QString token = reply.json.value(u"auth_token"_s).toString();
            QVERIFY2(kTokenPattern.match(token).hasMatch(), reply.body.c_str());
            // The token signs the next request in.
            const Answer feed = m_server.http().get("/api/way/all", Http::token(token));
            QCOMPARE(feed.status, 200);
            QCOMPARE(feed.json.value(u"verify_email"_s), QJsonValue(true));
        } else if (!answer.isEmpty()) {
            // Compares raw bytes, so spacing and key order in the answer count too, not just its
            // meaning.
            QCOMPARE(reply.bytes(), answer);
        } else {
            QVERIFY(reply.json.value(u"detail"_s).toString().startsWith(u"JSON parse error"_s));
        }
    }

    void eachLoginGetsItsOwnToken() {
        const QJsonObject credentials{{u"username"_s, u"ann"_s}, {u"password"_s, u"ann-pass"_s}};
        const QString first =
            m_server.http().post("/api/user/login", credentials).json.value(u"auth_token"_s).toString();
        const QString second =
            m_server.http().post("/api/user/login", credentials).json.value(u"auth_token"_s).toString();
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        // The first token must still work after the second sign-in: a new token does not replace
        // the older one.
        for (const QString &token : {first, second})
            QCOMPARE(m_server.http().get("/api/way/all", Http::token(token)).status, 200);
    }

    void registration_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("word"); // empty: success

        const QJsonObject fresh = signUpBody(u"petr"_s, u"petr@example.com"_s);
        // Copies the valid form and changes a single field, or removes it when the value is
        // undefined, so each row states only what sets it apart. It holds fresh by reference and
        // therefore must not outlive this function.
        auto with = [&fresh](const QString &key, const QJsonValue &value) {
            QJsonObject changed = fresh;
            if (value.isUndefined())
                changed.remove(key);
            else
                changed.insert(key, value);
            return changed;
        };
        QTest::newRow("new account") << fresh << QString();
        // The address is a new one, so the user name is the only clash.
        QTest::newRow("user name taken") << with(u"email"_s, u"other@example.com"_s) << u"username_exist"_s;
        // The user name is new and the address differs from the stored one only in case. Addresses
        // are thus matched without regard to case, unlike user names at sign-in.
        QTest::newRow("e-mail taken, other case")
            << signUpBody(u"petr2"_s, u"Petr@Example.COM"_s) << u"email_exist"_s;
        // From here on the rows still carry the taken user name or address, yet expect another
        // word. They therefore also fix the order of checks: faults in the form are reported
        // before a clash with an existing account.
        QTest::newRow("passwords differ")
            << with(u"password1"_s, u"Secret-124"_s) << u"passwords_not_match"_s;
        QTest::newRow("e-mail malformed") << with(u"email"_s, u"petr.example.com"_s) << u"data_not_correct"_s;
        QTest::newRow("country unknown") << with(u"country"_s, u"XX"_s) << u"data_not_correct"_s;
        QTest::newRow("name missing")
            << with(u"name"_s, QJsonValue(QJsonValue::Undefined)) << u"data_not_correct"_s;
        QTest::newRow("country is a number") << with(u"country"_s, 7) << u"data_not_correct"_s;
        QTest::newRow("blank in user name") << with(u"username"_s, u"petr ivanov"_s) << u"data_not_correct"_s;
        // password1 keeps its old value, so the two passwords differ as well. Expecting
        // data_not_correct shows that the empty field is reported before the mismatch.
        QTest::newRow("empty password") << with(u"password"_s, u""_s) << u"data_not_correct"_s;
    }

    void registration() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, word);

        const Answer reply = m_server.http().post("/api/user/register", body);
        if (word.isEmpty()) {
            QCOMPARE(reply.status, 200);
            // Registration returns its token under "data", while sign-in uses "auth_token".
            const QString token = reply.json.value(u"data"_s).toString();
            QVERIFY2(kTokenPattern.match(token).hasMatch(), reply.body.c_str());
            // A new account has not confirmed its e-mail yet.
            const Answer feed = m_server.http().get("/api/way/all", Http::token(token));
            QCOMPARE(feed.json.value(u"verify_email"_s), QJsonValue(false));
        } else {
            QCOMPARE(reply.status, 400);
            // Builds the exact body expected, for example {"data":"email_exist"}.
            QCOMPARE(reply.bytes(), (u"{\"data\":\"%1\"}"_s.arg(word)).toUtf8());
        }
    }

    // Registers two accounts with the same password and reads the stored values straight from the
    // emulator's database, which is possible because the emulator runs in this process.
    void passwordsAreSaltedHashes() {
        for (const char *name : {"same1", "same2"}) {
            QJsonObject body =
                signUpBody(QString::fromLatin1(name), QString::fromLatin1(name) + u"@example.com"_s);
            // Both fields are replaced together, as registration refuses passwords that differ.
            body.insert(u"password"_s, u"Plain-Text-77"_s);
            body.insert(u"password1"_s, u"Plain-Text-77"_s);
            QCOMPARE(m_server.http().post("/api/user/register", body).status, 200);
        }
        Database &db = m_server.emulator().database();
        auto lock = db.lock();
        auto rows = db.prepare("SELECT password FROM users WHERE username IN ('same1', 'same2')");
        QStringList stored;
        while (rows.next())
            stored << rows.text(0);
        // Also guards the comparison of stored[0] and stored[1] further down, which needs two
        // rows.
        QCOMPARE(stored.size(), 2);
        for (const QString &encoded : stored) {
            // The stored text begins with the algorithm and its iteration count, separated by
            // dollar signs, so a change of either one fails here.
            QVERIFY2(encoded.startsWith(u"pbkdf2_sha256$100000$"_s), qPrintable(encoded));
            QVERIFY(!encoded.contains(u"Plain-Text-77"_s));
        }
        QVERIFY2(stored[0] != stored[1], "the same password must hash differently under different salts");

        // Tokens are kept as digests only.
        const QString token =
            m_server.http()
                .post("/api/user/login", {{u"username"_s, u"same1"_s}, {u"password"_s, u"Plain-Text-77"_s}})
                .json.value(u"auth_token"_s)
                .toString();
        // Searches the digest column for the token exactly as the client received it. A store that
        // kept tokens unhashed would count 1 here.
        auto tokens = db.prepare("SELECT COUNT(*) FROM tokens WHERE digest = ?1");
        tokens.with(token);
        tokens.next();
        QCOMPARE(tokens.integer(0), 0);
    }

    void refusedTokens_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");

        const QByteArray invalid = R"({"detail":"Invalid token."})"_ba;
        const QByteArray missing = R"({"detail":"Authentication credentials were not provided."})"_ba;
        // The feed is open to anonymous viewers, but a token that is sent and not recognised is
        // refused instead of being treated as no sign-in.
        QTest::newRow("feed, unknown token")
            << "GET"_ba
            << "/api/way/all?page=1&type=-1"_ba
            << "Token 0123456789abcdef0123456789abcdef01234567"_ba << 400 << invalid;
        // The test posts "{}", which lacks lorvan_uuid, and still expects the token error, so the
        // token is judged before the body.
        QTest::newRow("way page, unknown token") << "POST"_ba
                                                 << "/api/way/get"_ba
                                                 << "Token nope"_ba << 400 << invalid;
        QTest::newRow("cart, unknown token") << "POST"_ba
                                             << "/api/shop/cart/add/"_ba
                                             << "Token nope"_ba << 400 << invalid;
        // Together with the row above this separates the two refusals: a bad token gives 400, no
        // token at all gives 401.
        QTest::newRow("cart, nobody signed in") << "POST"_ba
                                                << "/api/shop/cart/add/"_ba << QByteArray() << 401 << missing;
        QTest::newRow("project, nobody signed in")
            << "POST"_ba
            << "/api/project/way/append"_ba << QByteArray() << 401 << missing;
        // The scheme word alone and a token split by a blank each have their own message,
        // different from that for an unknown token.
        QTest::newRow("scheme without token")
            << "GET"_ba
            << "/api/way/all"_ba
            << "Token"_ba << 400 << R"({"detail":"Invalid token header. No credentials provided."})"_ba;
        QTest::newRow("token with a blank")
            << "GET"_ba
            << "/api/way/all"_ba
            << "Token a b"_ba << 400
            << R"({"detail":"Invalid token header. Token string should not contain spaces."})"_ba;
    }

    void refusedTokens() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);

        httplib::Headers headers;
        // An empty value means that no Authorization header is sent at all, which is not the same
        // as sending an empty one.
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const Http http = m_server.http();
        // Any method other than GET is sent as a POST, so a row with a third method needs a new
        // branch here.
        const Answer reply = method == "GET"
                                 ? http.get(path.toStdString(), headers)
                                 : http.postRaw(path.toStdString(), "{}", "application/json", headers);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.bytes(), answer);
        // HTTP requires a 401 answer to name the scheme to sign in with; the 400 refusals are not
        // checked for it.
        if (status == 401)
            QCOMPARE(reply.header("WWW-Authenticate"), std::string("Token"));
    }

    // An Authorization header with another scheme counts as no sign-in, whereas "Token nope" is
    // refused with 400.
    void anonymousWhereAllowed_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no header") << QByteArray();
        QTest::newRow("another scheme") << "Bearer abc"_ba;
    }

    // The feed serves anonymous viewers, who get no e-mail flag.
    void anonymousWhereAllowed() {
        QFETCH(QByteArray, authorization);
        httplib::Headers headers;
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const Answer reply = m_server.http().get("/api/way/all", headers);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json.contains(u"data"_s));
        QVERIFY(!reply.json.contains(u"verify_email"_s));
    }

    // Sign-in sends no token; a stale one left in a header must not block it.
    void loginIgnoresStaleToken() {
        // The same header would get a 400 from the feed, so a 200 here shows that sign-in does not
        // check it.
        const Answer reply = m_server.http().post("/api/user/login",
                                                  {{u"username"_s, u"ann"_s}, {u"password"_s, u"ann-pass"_s}},
                                                  Http::token(u"stale"_s));
        QCOMPARE(reply.status, 200);
    }

private:
    // Created with the class and its default arguments: a temporary folder of its own, with test
    // control switched on.
    TestServer m_server;
};

// Constructed before main() runs, which puts the class on the list under the name accepted as
// first argument. The test object itself is created only when its turn comes, and main() takes
// ownership of it.
static TestRegistration registerTest("accounts", [] { return new TstAccounts; });

#include "tst_accounts.moc"
