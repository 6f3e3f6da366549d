// Confirming the e-mail address and recovering a forgotten password by code.
#include "onetimecodes.h"
#include "testserver.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A key that is absent, or that holds something other than a string, gives an empty string here.
// Comparing the result with an expected word therefore fails in an ordinary way and needs no
// separate check that the key exists.
QString info(const Answer &answer) {
    return answer.json.value(u"info"_s).toString();
}

// Any six digits other than the code.
QString otherCode(const QString &code) {
    return code == u"000000" ? u"000001"_s : u"000000"_s;
}

} // namespace

// Drives one running server over HTTP through two flows: confirming an address (verify) and
// replacing a forgotten password (forgot_email, then forgot_verify, then forgot_change). The codes
// are read back with codeFor() and time is moved with advanceClock(), so no test waits or reads
// mail. The server and its clock are shared and time moves forward from test to test. The tests
// that are given a code therefore each use an account of their own, which keeps issue counts and
// wrong guesses from spilling into one another.
class TstRecovery : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them if it fails, so the tests may rely
    // on a started server and on the token. The account made here is for verifyRefusals() alone
    // and must stay without a code, because one of its rows expects that none was sent.
    void initTestCase() {
        QVERIFY(m_server.start());
        m_refusalToken = m_server.createUser(u"refusals"_s, false);
    }

    // The path a new account takes: register, ask for a code, type it, and the feed lets it in.
    void registeredAccountConfirmsItsAddress() {
        const Http http = m_server.http();
        const Answer registered = http.post("/api/user/register", {{u"username"_s, u"olga"_s},
                                                                   {u"password"_s, u"Olga-pass-1"_s},
                                                                   {u"password1"_s, u"Olga-pass-1"_s},
                                                                   {u"email"_s, u"olga.k@example.com"_s},
                                                                   {u"name"_s, u"Ольга"_s},
                                                                   {u"country"_s, u"RU"_s}});
        QCOMPARE(registered.status, 200);
        // Registration returns the session token as the string "data", and Http::token() turns it
        // into the headers that the later requests pass on.
        const auto token = Http::token(registered.json.value(u"data"_s).toString());
        // Comparing with QJsonValue(false) also proves that the key is there, since a missing key
        // gives an undefined value, which is not equal to false. The feed is asked again after the
        // wrong and the right code to show which of them changes the state.
        QCOMPARE(http.get("/api/way/all", token).json.value(u"verify_email"_s), QJsonValue(false));

        const Answer sent = http.get("/api/user/verify?type=Email&lang=en", token);
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.json.value(u"email"_s).toString(), u"ol***@example.com"_s);
        // For "verify" the code is looked up by user name, while the "forgot" codes further down
        // are looked up by e-mail address.
        const QString code = m_server.codeFor(u"verify"_s, u"olga"_s);
        QVERIFY(QRegularExpression(u"^[0-9]{6}$"_s).match(code).hasMatch());

        // The wrong code goes first because the right one uses the code up. It also shows that a
        // single mistake does not void the code, as the same code is accepted right after it.
        const Answer wrong =
            http.post("/api/user/verify", {{u"code"_s, otherCode(code)}, {u"type"_s, u"Email"_s}}, token);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(info(wrong), u"code_no_found"_s);
        QCOMPARE(http.get("/api/way/all", token).json.value(u"verify_email"_s), QJsonValue(false));

        const Answer right =
            http.post("/api/user/verify", {{u"code"_s, code}, {u"type"_s, u"Email"_s}}, token);
        QCOMPARE(right.status, 200);
        QCOMPARE(http.get("/api/way/all", token).json.value(u"verify_email"_s), QJsonValue(true));
        // A code works once.
        QCOMPARE(info(http.post("/api/user/verify", {{u"code"_s, code}, {u"type"_s, u"Email"_s}}, token)),
                 u"code_no_found"_s);
    }

    // Asking twice must leave just the newest code valid. The account asks for two codes within
    // one window, so the test needs kIssuesPerWindow to be at least 2.
    void resendReplacesTheCode() {
        const auto token = Http::token(m_server.createUser(u"resend"_s, false));
        const Http http = m_server.http();
        QCOMPARE(http.get("/api/user/verify?type=Email&lang=ru", token).status, 200);
        const QString first = m_server.codeFor(u"verify"_s, u"resend"_s);
        QCOMPARE(http.get("/api/user/verify?type=Email&lang=ru", token).status, 200);
        const QString second = m_server.codeFor(u"verify"_s, u"resend"_s);
        // Two random codes can be equal, about once in a million runs. The old code would then be
        // the valid one, and sending it would succeed and use it up, so the check is left out in
        // that case.
        if (first != second) {
            const Answer old =
                http.post("/api/user/verify", {{u"code"_s, first}, {u"type"_s, u"Email"_s}}, token);
            QCOMPARE(info(old), u"code_no_found"_s);
        }
        // This comes after the attempt with the old code, so it also shows that sending the
        // replaced code does not harm the new one.
        QCOMPARE(http.post("/api/user/verify", {{u"code"_s, second}, {u"type"_s, u"Email"_s}}, token).status,
                 200);
    }

    // The code is read before the clock moves, because after expiry codeFor() has nothing to
    // return. The same code is then sent to show that the server refuses it too.
    void codeExpires() {
        const auto token = Http::token(m_server.createUser(u"late"_s, false));
        const Http http = m_server.http();
        QCOMPARE(http.get("/api/user/verify?type=Email&lang=en", token).status, 200);
        const QString code = m_server.codeFor(u"verify"_s, u"late"_s);
        // One second past the lifetime puts the moment clearly outside it, so the test does not
        // depend on how the exact boundary is treated.
        m_server.advanceClock(OneTimeCodes::kCodeLifetimeS + 1);
        QCOMPARE(m_server.codeFor(u"verify"_s, u"late"_s), QString());
        const Answer answer =
            http.post("/api/user/verify", {{u"code"_s, code}, {u"type"_s, u"Email"_s}}, token);
        QCOMPARE(answer.status, 400);
        // An expired code gets the same word as a wrong one, so the answer does not tell that the
        // code was once valid.
        QCOMPARE(info(answer), u"code_no_found"_s);
    }

    // Six digits have a million values, so a code is void after a few wrong guesses.
    void wrongGuessesVoidTheCode() {
        const auto token = Http::token(m_server.createUser(u"guess"_s, false));
        const Http http = m_server.http();
        QCOMPARE(http.get("/api/user/verify?type=Email&lang=en", token).status, 200);
        const QString code = m_server.codeFor(u"verify"_s, u"guess"_s);
        // The answers in the loop are not looked at; what counts is that kWrongAttempts wrong
        // codes have been spent. The clock stands where it was, so the refusal of the right code
        // below comes from the guesses and not from expiry.
        for (int i = 0; i < OneTimeCodes::kWrongAttempts; ++i)
            http.post("/api/user/verify", {{u"code"_s, otherCode(code)}, {u"type"_s, u"Email"_s}}, token);
        const Answer answer =
            http.post("/api/user/verify", {{u"code"_s, code}, {u"type"_s, u"Email"_s}}, token);
        QCOMPARE(info(answer), u"code_no_found"_s);
    }

    // Exactly kIssuesPerWindow requests succeed and the next one gets 429. The account is new, so
    // no earlier request counts against it.
    void codesAreRateLimited() {
        const auto token = Http::token(m_server.createUser(u"hasty"_s, false));
        const Http http = m_server.http();
        for (int i = 0; i < OneTimeCodes::kIssuesPerWindow; ++i)
            QCOMPARE(http.get("/api/user/verify?type=Email&lang=en", token).status, 200);
        const Answer refused = http.get("/api/user/verify?type=Email&lang=en", token);
        QCOMPARE(refused.status, 429);
        QCOMPARE(info(refused), u"too_many_requests"_s);
        // The clock moves by the window itself, with no extra second as in codeExpires(). This
        // pins the boundary: a request made a full window later is accepted again.
        m_server.advanceClock(OneTimeCodes::kWindowS);
        QCOMPARE(http.get("/api/user/verify?type=Email&lang=en", token).status, 200);
    }

    // Each row is one refused request. The column names and types must match the QFETCH calls in
    // verifyRefusals(), and the values must be streamed in the order in which the columns are
    // added.
    void verifyRefusals_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word"); // empty: a framework answer with "detail"

        QTest::newRow("send, nobody signed in")
            << "GET"_ba
            << "/api/user/verify?type=Email&lang=en"_ba << QJsonObject() << false << 401 << QString();
        // This row is signed in and differs from a valid request by its type alone. As it is
        // refused, it leaves the shared account without a code, which the last row needs.
        QTest::newRow("send, phone") << "GET"_ba
                                     << "/api/user/verify?type=Phone&lang=en"_ba << QJsonObject() << true
                                     << 400 << u"data_not_correct"_s;
        QTest::newRow("check, nobody signed in")
            << "POST"_ba
            << "/api/user/verify"_ba << QJsonObject{{u"code"_s, u"123456"_s}, {u"type"_s, u"Email"_s}}
            << false << 401 << QString();
        QTest::newRow("check, code missing") << "POST"_ba
                                             << "/api/user/verify"_ba << QJsonObject{{u"type"_s, u"Email"_s}}
                                             << true << 400 << u"data_not_correct"_s;
        // The digits are right but the JSON type is not: a number is refused as malformed data and
        // is not converted to text.
        QTest::newRow("check, code is a number")
            << "POST"_ba
            << "/api/user/verify"_ba << QJsonObject{{u"code"_s, 123456}, {u"type"_s, u"Email"_s}} << true
            << 400 << u"data_not_correct"_s;
        // A string of the wrong length counts as well-formed data with an unknown code, so the
        // word is code_no_found, where the number above gives data_not_correct.
        QTest::newRow("check, five digits")
            << "POST"_ba
            << "/api/user/verify"_ba << QJsonObject{{u"code"_s, u"12345"_s}, {u"type"_s, u"Email"_s}} << true
            << 400 << u"code_no_found"_s;
        // Six proper digits pass the format checks, so this row reaches the lookup and finds
        // nothing for the account.
        QTest::newRow("check, no code was sent")
            << "POST"_ba
            << "/api/user/verify"_ba << QJsonObject{{u"code"_s, u"123456"_s}, {u"type"_s, u"Email"_s}} << true
            << 400 << u"code_no_found"_s;
    }

    void verifyRefusals() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, word);
        // Empty headers stand for a visitor who is not signed in. Both branches need the same
        // type, so the empty one is spelled out.
        const httplib::Headers headers = signedIn ? Http::token(m_refusalToken) : httplib::Headers{};
        // A method other than "GET" is sent as a POST. The body column is not used for GET rows,
        // which pass an empty object to fill it.
        const Answer answer = method == "GET" ? m_server.http().get(path.toStdString(), headers)
                                              : m_server.http().post(path.toStdString(), body, headers);
        QCOMPARE(answer.status, status);
        if (word.isEmpty())
            QVERIFY(answer.json.contains(u"detail"_s));
        else
            QCOMPARE(info(answer), word);
    }

    // Goes through the whole recovery in order, because each step needs what the one before
    // returned: the code opens forgot_verify, which hands out a reset token, and that token opens
    // forgot_change. The old session token is taken before the change so that its end can be
    // checked afterwards.
    void forgottenPasswordIsReplaced() {
        const QString oldToken = m_server.createUser(u"rita"_s); // password "rita-pass"
        const Http http = m_server.http();
        // The address is matched without regard to case or outer blanks.
        const Answer sent =
            http.post("/api/user/forgot_email", {{u"mail"_s, u" RITA@example.com"_s}, {u"lang"_s, u"ru"_s}});
        QCOMPARE(sent.status, 200);
        // The mask is built from what was typed, without the blank but with its capitals, hence
        // "RI". The code is nevertheless filed under the lower-case address, as the next line
        // shows.
        QCOMPARE(sent.json.value(u"email"_s).toString(), u"RI***@example.com"_s);
        const QString code = m_server.codeFor(u"forgot"_s, u"rita@example.com"_s);
        QVERIFY(!code.isEmpty());

        // Sends any typed code for the same address, so the wrong, the right and the used code
        // differ in nothing but the code.
        auto check = [&](const QString &typed) {
            return http.post(
                "/api/user/forgot_verify",
                {{u"code"_s, typed}, {u"type"_s, u"Forgot"_s}, {u"mail"_s, u"rita@example.com"_s}});
        };
        const Answer wrong = check(otherCode(code));
        QCOMPARE(wrong.status, 400);
        QCOMPARE(info(wrong), u"code_no_found"_s);
        const Answer right = check(code);
        QCOMPARE(right.status, 200);
        const QString reset = right.json.value(u"data"_s).toString();
        // The token alone allows a password change, so it has to be far longer than a six-digit
        // code. The test asks for at least 32 characters and does not fix the exact length.
        QVERIFY(reset.size() >= 32);

        // Captures the reset token by reference, so every call uses the same one, including the
        // last call, which expects it to be spent.
        auto change = [&](const QString &pass, const QString &rep) {
            return http.post("/api/user/forgot_change",
                             {{u"token"_s, reset}, {u"pass"_s, pass}, {u"rep"_s, rep}});
        };
        // Refusals leave the token usable, so the user can correct the passwords.
        QCOMPARE(info(change(u"New-pass-1"_s, u"New-pass-2"_s)), u"passwords_not_match"_s);
        // Two empty passwords equal each other, so they pass the comparison and must be refused
        // for being empty, which is why the word differs from the line above.
        QCOMPARE(info(change(QString(), QString())), u"data_not_correct"_s);
        const Answer changed = change(u"New-pass-1"_s, u"New-pass-1"_s);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json.value(u"data"_s), QJsonValue(true));

        // Returns just the status, which is enough to tell an accepted password (200) from a
        // refused one (400).
        auto login = [&](const QString &password) {
            return http.post("/api/user/login", {{u"username"_s, u"rita"_s}, {u"password"_s, password}})
                .status;
        };
        QCOMPARE(login(u"New-pass-1"_s), 200);
        QCOMPARE(login(u"rita-pass"_s), 400);
        // A password change also ends the sessions opened before it, so a token obtained under the
        // old password stops working.
        const Answer stale = http.get("/api/way/all", Http::token(oldToken));
        QCOMPARE(stale.status, 400);
        // The raw bytes are compared and not the parsed JSON, so the spacing and the wording of
        // this answer are fixed too.
        QCOMPARE(stale.bytes(), R"({"detail":"Invalid token."})"_ba);
        // The token and the code are used up.
        QCOMPARE(info(change(u"Other-pass-3"_s, u"Other-pass-3"_s)), u"token_not_found"_s);
        QCOMPARE(info(check(code)), u"code_no_found"_s);
    }

    // An unknown address is answered exactly like a known one, and no code exists for it.
    void unknownAddressTellsNothing() {
        m_server.createUser(u"known"_s);
        const Http http = m_server.http();
        const Answer known =
            http.post("/api/user/forgot_email", {{u"mail"_s, u"known@example.com"_s}, {u"lang"_s, u"en"_s}});
        const Answer unknown =
            http.post("/api/user/forgot_email", {{u"mail"_s, u"nobody@example.com"_s}, {u"lang"_s, u"en"_s}});
        QCOMPARE(unknown.status, known.status);
        // Comparing the key lists catches an extra or missing field that would give away whether
        // the account exists. The values are bound to differ, since the masked address depends on
        // what was typed.
        QCOMPARE(unknown.json.keys(), known.json.keys());
        QCOMPARE(unknown.json.value(u"email"_s).toString(), u"no***@example.com"_s);
        QVERIFY(!m_server.codeFor(u"forgot"_s, u"known@example.com"_s).isEmpty());
        QCOMPARE(m_server.codeFor(u"forgot"_s, u"nobody@example.com"_s), QString());
        const Answer guess = http.post(
            "/api/user/forgot_verify",
            {{u"code"_s, u"123456"_s}, {u"type"_s, u"Forgot"_s}, {u"mail"_s, u"nobody@example.com"_s}});
        QCOMPARE(guess.status, 400);
        QCOMPARE(info(guess), u"code_no_found"_s);
        // Both are limited alike.
        for (int i = 1; i < OneTimeCodes::kIssuesPerWindow; ++i)
            http.post("/api/user/forgot_email", {{u"mail"_s, u"nobody@example.com"_s}, {u"lang"_s, u"en"_s}});
        // One request for this address was made above and the loop starts at 1, so the count has
        // now reached kIssuesPerWindow: with a limit of 3, one earlier plus two in the loop. This
        // request is the first one over the limit.
        QCOMPARE(http.post("/api/user/forgot_email", {{u"mail"_s, u"nobody@example.com"_s}}).status, 429);
    }

    // The reset token has a lifetime of its own, kResetLifetimeS, apart from that of the code. The
    // code is exchanged at once, so it is the token that runs out when the clock moves.
    void recoveryTokenExpires() {
        m_server.createUser(u"slow"_s);
        const Http http = m_server.http();
        QCOMPARE(
            http.post("/api/user/forgot_email", {{u"mail"_s, u"slow@example.com"_s}, {u"lang"_s, u"en"_s}})
                .status,
            200);
        const Answer checked = http.post("/api/user/forgot_verify",
                                         {{u"code"_s, m_server.codeFor(u"forgot"_s, u"slow@example.com"_s)},
                                          {u"type"_s, u"Forgot"_s},
                                          {u"mail"_s, u"slow@example.com"_s}});
        QCOMPARE(checked.status, 200);
        m_server.advanceClock(OneTimeCodes::kResetLifetimeS + 1);
        const Answer late = http.post("/api/user/forgot_change", {{u"token"_s, checked.json.value(u"data"_s)},
                                                                  {u"pass"_s, u"Later-1"_s},
                                                                  {u"rep"_s, u"Later-1"_s}});
        QCOMPARE(late.status, 400);
        QCOMPARE(info(late), u"token_not_found"_s);
        // The late attempt must change nothing, so the password that createUser() gave the account
        // still signs in.
        QCOMPARE(http.post("/api/user/login", {{u"username"_s, u"slow"_s}, {u"password"_s, u"slow-pass"_s}})
                     .status,
                 200);
    }

    // Every row is a POST without a session and expects status 400, so path, body and word are the
    // columns needed.
    void recoveryRefusals_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("word");

        QTest::newRow("send, not an address")
            << "/api/user/forgot_email"_ba << QJsonObject{{u"mail"_s, u"rita"_s}, {u"lang"_s, u"en"_s}}
            << u"data_not_correct"_s;
        QTest::newRow("send, mail missing")
            << "/api/user/forgot_email"_ba << QJsonObject{{u"lang"_s, u"en"_s}} << u"data_not_correct"_s;
        // The type must suit the path: "Email" belongs to the verify path, so it is refused here
        // before the code matters.
        QTest::newRow("check, wrong type")
            << "/api/user/forgot_verify"_ba
            << QJsonObject{{u"code"_s, u"123456"_s}, {u"type"_s, u"Email"_s}, {u"mail"_s, u"a@example.com"_s}}
            << u"data_not_correct"_s;
        QTest::newRow("check, letters") << "/api/user/forgot_verify"_ba
                                        << QJsonObject{{u"code"_s, u"12a456"_s},
                                                       {u"type"_s, u"Forgot"_s},
                                                       {u"mail"_s, u"a@example.com"_s}}
                                        << u"code_no_found"_s;
        // The token has 32 characters, the least that forgottenPasswordIsReplaced() accepts, and
        // the two passwords match. What remains to refuse is that the token was not issued.
        QTest::newRow("change, made-up token")
            << "/api/user/forgot_change"_ba
            << QJsonObject{{u"token"_s, u"0123456789abcdef0123456789abcdef"_s},
                           {u"pass"_s, u"x"_s},
                           {u"rep"_s, u"x"_s}}
            << u"token_not_found"_s;
        // The token is made up as well, yet the word is data_not_correct: a missing field is
        // reported before the token is looked up.
        QTest::newRow("change, rep missing")
            << "/api/user/forgot_change"_ba << QJsonObject{{u"token"_s, u"abc"_s}, {u"pass"_s, u"x"_s}}
            << u"data_not_correct"_s;
    }

    void recoveryRefusals() {
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, word);
        const Answer answer = m_server.http().post(path.toStdString(), body);
        QCOMPARE(answer.status, 400);
        QCOMPARE(info(answer), word);
    }

    // Recovery is for people who cannot sign in; a stale token in the header does not stop it.
    void recoveryIgnoresStaleToken() {
        // Elsewhere a token that is not valid leads to "Invalid token." with status 400, as the
        // feed does in forgottenPasswordIsReplaced(). The address has no account, which makes no
        // difference to the status.
        const Answer answer = m_server.http().post(
            "/api/user/forgot_email", {{u"mail"_s, u"stale@example.com"_s}, {u"lang"_s, u"en"_s}},
            Http::token(u"stale"_s));
        QCOMPARE(answer.status, 200);
    }

private:
    TestServer m_server;
    QString m_refusalToken;
};

// Runs during static initialisation, so linking this file in is enough to register the test. The
// lambda puts off creating the object until it is called. The moc file is included below because
// the Q_OBJECT class stands in a .cpp file.
static TestRegistration registerTest("recovery", [] { return new TstRecovery; });

#include "tst_recovery.moc"
