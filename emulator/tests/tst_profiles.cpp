// The signed-in user's data, channel pages, profile editing, sign-out and deleting an account.
#include "database.h"
#include "testserver.h"
#include "waylisting.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The word the server gives as its reason; empty if the reply has none.
QString info(const Answer &answer) {
    return answer.json.value(u"info"_s).toString();
}

// Gives the token of a new sign-in, or an empty string when the reply has no auth_token. Nothing
// is checked here, so a failed sign-in shows up in the caller's next request.
QString signIn(const Http &http, const QString &username, const QString &password) {
    return http.post("/api/user/login", {{u"username"_s, username}, {u"password"_s, password}})
        .json.value(u"auth_token"_s)
        .toString();
}

// Every way uuid a paged list shows, following its pages to the last.
QStringList allUuids(const Http &http, const std::string &path, const QString &key,
                     const httplib::Headers &headers = {}) {
    // The path must already hold a query, because the page number is added with an ampersand.
    QStringList uuids;
    for (int page = 1, pages = 1; page <= pages; ++page) {
        const Answer answer = http.get(path + "&page=" + std::to_string(page), headers);
        // A failure comes back as a list with one text such as "status 404", dropping what was
        // collected, so the caller's failed comparison shows the cause.
        if (answer.status != 200)
            return {u"status %1"_s.arg(answer.status)};
        // Read anew from each reply and used as the loop's limit. Starting from 1 ensures the
        // first request; a reply without the number gives 0 and ends the loop.
        pages = answer.json.value(u"pages"_s).toInt();
        for (const auto &tile : answer.json.value(key).toArray())
            uuids << tile.toObject().value(u"uuid"_s).toString();
    }
    return uuids;
}

} // namespace

// The slots share one server and one database and run in the order they are declared. The deletion
// comes last because it removes demo, whom the channel test signs in as, and because it counts on
// the seeded ways being untouched.
class TstProfiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The folder must be filled before the server is built on it, which is why the server is a
        // pointer made here and not a plain member.
        QVERIFY(copySeededDataDir(m_folder.path()));
        m_server = std::make_unique<TestServer>(m_folder.path());
        QVERIFY(m_server->start());
    }

    void myDataNeedsSignIn() {
        const Http http = m_server->http();
        // The id -1 stands for whoever is signed in, so without a token there is nobody to show.
        QCOMPARE(http.get("/api/user/my?id=-1").status, 401);
        const Answer mine =
            http.get("/api/user/my?id=-1", Http::token(signIn(http, u"anna"_s, u"anna123"_s)));
        QCOMPARE(mine.status, 200);
        const QJsonObject data = mine.json.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"name"_s).toString(), u"Анна Соколова"_s);
        QCOMPARE(data.value(u"username"_s).toString(), u"anna"_s);
    }

    // A channel: the public texts, and exactly the owner's ways, paged like the feed and filtered
    // by sale the same way; seen alike by the owner and by others.
    void channelShowsTheOwnersWays() {
        const Http http = m_server->http();
        const auto anna = Http::token(signIn(http, u"anna"_s, u"anna123"_s));
        const auto demo = Http::token(signIn(http, u"demo"_s, u"demo123"_s));
        const Answer own = http.get("/api/user/profile?id=-1&page=1&type=-1", anna);
        QCOMPARE(own.status, 200);
        const QJsonObject data = own.json.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"name"_s).toString(), u"Анна Соколова"_s);
        QCOMPARE(data.value(u"username"_s).toString(), u"anna"_s);
        QCOMPARE(data.value(u"site"_s).toString(), u"https://example.org/anna-sokolova"_s);
        QCOMPARE(data.value(u"public_email"_s).toString(), u"anna.sokolova@example.org"_s);
        QVERIFY(data.value(u"about"_s).toString().startsWith(u"Ночные и зимние проезды"_s));

        // Others cannot use -1 to reach this channel, so anna's own uuid is fetched first.
        const std::string annaUuid =
            http.get("/api/user/my?id=-1", anna).json.value(u"data"_s)[u"id"_s].toString().toStdString();
        // The same list is read three ways: by anna through -1, by demo through her uuid, and by
        // nobody signed in. Order counts in the comparison, not just content.
        const QStringList mine = allUuids(http, "/api/user/profile?id=-1&type=-1", u"ways"_s, anna);
        QCOMPARE(allUuids(http, "/api/user/profile?id=" + annaUuid + "&type=-1", u"ways"_s, demo), mine);
        QCOMPARE(allUuids(http, "/api/user/profile?id=" + annaUuid + "&type=-1", u"ways"_s), mine);

        Database &db = m_server->emulator().database();
        QStringList expected;
        {
            // The block gives up the lock and ends the query before the next requests, which the
            // same emulator has to answer.
            auto lock = db.lock();
            // Read straight from the tables, so the expected list does not depend on the code
            // under test. Newest come first, and the id settles equal times, so the order is
            // definite.
            auto rows = db.prepare("SELECT w.uuid FROM ways w JOIN users u ON u.id = w.user_id "
                                   "WHERE u.username = 'anna' ORDER BY w.published_at DESC, w.id DESC");
            while (rows.next())
                expected << rows.text(0);
        }
        QVERIFY(expected.size() > WayListing::kPageSize); // so that paging is shown
        QCOMPARE(mine, expected);
        // Rounds up without fractions: with P ways to a page, P + 1 ways give (P + 1 + P - 1) / P
        // = 2 pages, while exactly P give 1.
        QCOMPARE(own.json.value(u"pages"_s).toInt(),
                 int((expected.size() + WayListing::kPageSize - 1) / WayListing::kPageSize));
        QCOMPARE(own.json.value(u"ways"_s).toArray().size(), WayListing::kPageSize);

        QStringList bySale;
        // Type -1 above means no filter; 0 and 1 are the two sides of the sale filter.
        for (const int type : {0, 1}) {
            const QStringList filtered =
                allUuids(http, "/api/user/profile?id=-1&type=" + std::to_string(type), u"ways"_s, anna);
            // An empty side would let the split below pass without showing that the filter does
            // anything.
            QVERIFY(!filtered.isEmpty());
            bySale += filtered;
            const Answer page = http.get("/api/user/profile?id=-1&page=1&type=" + std::to_string(type), anna);
            // A paymentStatus of 1 must appear on every tile of type 1 and on none of type 0. This
            // looks at the first page of each.
            for (const auto &tile : page.json.value(u"ways"_s).toArray())
                QCOMPARE(tile.toObject().value(u"paymentStatus"_s).toInt() == 1, type == 1);
        }
        // The two filters split the channel.
        QCOMPARE(QSet<QString>(bySale.begin(), bySale.end()), QSet<QString>(mine.begin(), mine.end()));
        // The sets alone would hide a way listed under both types. Equal lengths rule that out,
        // since such a way would count twice in bySale.
        QCOMPARE(bySale.size(), mine.size());
    }

    // ivan has filled in nothing, so the channel page shows its placeholders.
    void emptyProfileLeavesTextsOut() {
        const Http http = m_server->http();
        const Answer ivan =
            http.get("/api/user/profile?id=-1", Http::token(signIn(http, u"ivan"_s, u"ivan123"_s)));
        QCOMPARE(ivan.status, 200);
        const QJsonObject data = ivan.json.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"name"_s).toString(), u"Ivan Petrov"_s);
        // The keys must be missing altogether; an empty text would not pass. The editing form
        // differs and gives empty texts for fields not filled in.
        for (const char *key : {"about", "site", "public_email"})
            QVERIFY2(!data.contains(QString::fromLatin1(key)), key);
    }

    // An empty word means that only the status is checked.
    void profileRefusals_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("own, nobody signed in") << "/api/user/profile?id=-1"_ba << 401 << QString();
        // The uuid is well formed but belongs to nobody, so the answer is 404 and not the 400
        // given for bad input.
        QTest::newRow("unknown user")
            << "/api/user/profile?id=00000000-0000-4000-8000-000000000000&page=1"_ba << 404 << u"not_found"_s;
        // Pages count from 1, and the types in use are -1, 0 and 1, so this row and the next each
        // step just outside.
        QTest::newRow("page 0") << "/api/user/profile?id=-1&page=0"_ba << 400 << u"data_not_correct"_s;
        QTest::newRow("type 2") << "/api/user/profile?id=-1&type=2"_ba << 400 << u"data_not_correct"_s;
    }

    void profileRefusals() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, word);
        const Http http = m_server->http();
        // The row's name decides whether to sign in. Renaming that row without changing this text
        // would send a token and turn the expected 401 into another answer.
        const bool anonymous = QTest::currentDataTag() == QByteArray("own, nobody signed in");
        const auto headers =
            anonymous ? httplib::Headers{} : Http::token(signIn(http, u"anna"_s, u"anna123"_s));
        const Answer answer = http.get(path.toStdString(), headers);
        QCOMPARE(answer.status, status);
        if (!word.isEmpty())
            QCOMPARE(info(answer), word);
    }

    void profileEditing() {
        // A fresh account starts with empty fields and leaves the texts of the seeded users alone
        // for the other tests.
        const auto token = Http::token(m_server->createUser(u"editor"_s));
        const Http http = m_server->http();
        const Answer before = http.get("/api/user/change", token);
        QCOMPARE(before.status, 200);
        // Comparing the whole object also catches additional keys. The outer parentheses keep the
        // macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(before.json.value(u"data"_s).toObject(), (QJsonObject{{u"about"_s, u""_s},
                                                                       {u"site"_s, u""_s},
                                                                       {u"phone_number"_s, u""_s},
                                                                       {u"public_email"_s, u""_s}}));

        // Markup is kept as the text it is.
        const QString about = u"<b>Drives</b> & <script>alert(1)</script>\nsecond line"_s;
        // Two names differ between saving and reading: phone is read back as phone_number, and
        // email as public_email.
        const Answer saved = http.post("/api/user/change",
                                       {{u"site"_s, u"https://example.net/e?a=1&b=2"_s},
                                        {u"phone"_s, u"+7 (900) 123-45-67"_s},
                                        {u"about"_s, about},
                                        {u"email"_s, u"editor.public@example.net"_s}},
                                       token);
        QCOMPARE(saved.status, 200);
        const QJsonObject after = http.get("/api/user/change", token).json.value(u"data"_s).toObject();
        QCOMPARE(after.value(u"about"_s).toString(), about);
        QCOMPARE(after.value(u"site"_s).toString(), u"https://example.net/e?a=1&b=2"_s);
        QCOMPARE(after.value(u"phone_number"_s).toString(), u"+7 (900) 123-45-67"_s);
        QCOMPARE(after.value(u"public_email"_s).toString(), u"editor.public@example.net"_s);
        // The channel is a second reader of the same fields, and it too must give the markup back
        // unchanged.
        const QJsonObject channel =
            http.get("/api/user/profile?id=-1", token).json.value(u"data"_s).toObject();
        QCOMPARE(channel.value(u"about"_s).toString(), about);
        QCOMPARE(channel.value(u"public_email"_s).toString(), u"editor.public@example.net"_s);

        // Empty texts clear the fields again.
        QCOMPARE(
            http.post("/api/user/change",
                      {{u"site"_s, u""_s}, {u"phone"_s, u""_s}, {u"about"_s, u""_s}, {u"email"_s, u""_s}},
                      token)
                .status,
            200);
        const QJsonObject cleared =
            http.get("/api/user/profile?id=-1", token).json.value(u"data"_s).toObject();
        // Clearing makes the keys vanish from the channel, just as for a user who never filled
        // them in.
        QVERIFY(!cleared.contains(u"about"_s) && !cleared.contains(u"site"_s));
    }

    // Each row spoils a single field of an otherwise good save. The value is a QJsonValue so that
    // a row can send something other than text, as the last one does with a number.
    void profileEditingRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("word");
        QTest::newRow("about too long")
            << u"about"_s << QJsonValue(QString(2001, u'a')) << u"about_too_long"_s;
        QTest::newRow("script address")
            << u"site"_s << QJsonValue(u"javascript:alert(1)"_s) << u"site_not_correct"_s;
        QTest::newRow("file address")
            << u"site"_s << QJsonValue(u"file:///etc/passwd"_s) << u"site_not_correct"_s;
        QTest::newRow("address without scheme")
            << u"site"_s << QJsonValue(u"example.com"_s) << u"site_not_correct"_s;
        // A valid address apart from its length: 20 characters and 200 more make 220.
        QTest::newRow("site too long")
            << u"site"_s << QJsonValue(u"https://example.com/"_s + QString(200, u'x'))
            << u"site_not_correct"_s;
        QTest::newRow("e-mail without domain")
            << u"email"_s << QJsonValue(u"someone@"_s) << u"email_not_correct"_s;
        QTest::newRow("e-mail with blank")
            << u"email"_s << QJsonValue(u"some one@example.com"_s) << u"email_not_correct"_s;
        QTest::newRow("phone with letters")
            << u"phone"_s << QJsonValue(u"call me"_s) << u"phone_not_correct"_s;
        QTest::newRow("about is a number") << u"about"_s << QJsonValue(5) << u"data_not_correct"_s;
    }

    // A refused save changes nothing, not even the fields that were right.
    void profileEditingRefusals() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, word);
        // The account is made in the first row and kept for the others, since registering the same
        // name again for each row would clash. Sharing it works because no refused save leaves
        // anything behind.
        if (m_refusalToken.isEmpty())
            m_refusalToken = m_server->createUser(u"refused"_s);
        const auto token = Http::token(m_refusalToken);
        const Http http = m_server->http();
        QJsonObject body{{u"site"_s, u"https://example.com/ok"_s},
                         {u"phone"_s, u""_s},
                         {u"about"_s, u"fine"_s},
                         {u"email"_s, u"ok@example.com"_s}};
        // Replaces the good value under that key, so the expected word can come only from this
        // field.
        body.insert(key, value);
        const Answer answer = http.post("/api/user/change", body, token);
        QCOMPARE(answer.status, 400);
        QCOMPARE(info(answer), word);
        // A new account has no about text. Had the fields been saved one by one before the faulty
        // one was found, "fine" would be here.
        QCOMPARE(http.get("/api/user/change", token).json.value(u"data"_s)[u"about"_s].toString(), QString());
    }

    void logoutEndsThatSignInOnly() {
        m_server->createUser(u"leaver"_s);
        const Http http = m_server->http();
        // Relies on createUser giving the password made of the name and "-pass". Signing in twice
        // must give two tokens that live independently of each other.
        const QString first = signIn(http, u"leaver"_s, u"leaver-pass"_s);
        const QString second = signIn(http, u"leaver"_s, u"leaver-pass"_s);
        const Answer out = http.post("/api/user/logout", QJsonObject(), Http::token(first));
        QCOMPARE(out.status, 200);
        const Answer after = http.get("/api/user/my?id=-1", Http::token(first));
        // A token that no longer holds gives 400 with this exact body, while no token at all gives
        // 401, as the last line of the test shows.
        QCOMPARE(after.status, 400);
        QCOMPARE(after.bytes(), R"({"detail":"Invalid token."})"_ba);
        QCOMPARE(http.get("/api/user/my?id=-1", Http::token(second)).status, 200);
        QCOMPARE(http.post("/api/user/logout", QJsonObject()).status, 401);
    }

    // Notes what exists, deletes demo, then checks each place a way could still appear: the feed,
    // the channel, the map, the search, the single way and another user's project.
    void deletionRemovesTheAccountAndItsWays() {
        const Http http = m_server->http();
        const QString demoToken = signIn(http, u"demo"_s, u"demo123"_s);
        const auto demo = Http::token(demoToken);
        const QString demoUuid =
            http.get("/api/user/my?id=-1", demo).json.value(u"data"_s)[u"id"_s].toString();
        // Collected beforehand, because the channel can no longer be asked for them once the
        // account is gone.
        const QStringList demoWays = allUuids(http, "/api/user/profile?id=-1&type=-1", u"ways"_s, demo);
        const QStringList before = allUuids(http, "/api/way/all?type=-1", u"data"_s);
        // The count of the seeded set. It holds only if no earlier test in this class adds or
        // removes a way.
        QCOMPARE(before.size(), 36);

        // anna keeps one of demo's ways in a project.
        const auto annaBefore = Http::token(signIn(http, u"anna"_s, u"anna123"_s));
        const QString project = http.post("/api/project/add", {{u"name"_s, u"demo's"_s}}, annaBefore)
                                    .json.value(u"data"_s)[u"uuid"_s]
                                    .toString();
        // Makes a reference from another user's data to a way about to vanish, so the deletion has
        // to clear more than demo's own rows.
        QCOMPARE(http.post("/api/project/way/append",
                           {{u"uuid_project"_s, project}, {u"uuid_lorvan"_s, demoWays.first()}}, annaBefore)
                     .status,
                 200);

        // Anything but an explicit true is refused and deletes nothing.
        QCOMPARE(info(http.post("/api/user/delete", {{u"data"_s, u"true"_s}}, demo)), u"data_not_correct"_s);
        QCOMPARE(http.post("/api/user/delete", QJsonObject(), demo).status, 400);
        QCOMPARE(http.post("/api/user/delete", {{u"data"_s, true}}, demo).status, 200);

        // The feed is open to visitors, yet a token that has ended is refused and not treated as
        // no token.
        const Answer refused = http.get("/api/way/all", demo);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.bytes(), R"({"detail":"Invalid token."})"_ba);
        QCOMPARE(
            http.post("/api/user/login", {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}}).status,
            400);

        const QStringList after = allUuids(http, "/api/way/all?type=-1", u"data"_s);
        // Exactly demo's ways are gone. With the loop below, this shows that nobody else's were
        // taken along.
        QCOMPARE(after.size(), before.size() - demoWays.size());
        for (const QString &uuid : demoWays)
            QVERIFY(!after.contains(uuid));
        QCOMPARE(http.get("/api/user/profile?id=" + demoUuid.toStdString()).status, 404);
        const Answer map = http.post("/api/way/map/", {{u"lat"_s, 55.0},
                                                       {u"lng"_s, 60.0},
                                                       {u"zoom"_s, 1.0},
                                                       {u"user"_s, QJsonValue()},
                                                       {u"type"_s, -1}});
        // The view is wide, with no user and no sale filter, so each remaining way must appear as
        // a feature of its own.
        QCOMPARE(map.json.value(u"data"_s)[u"features"_s].toArray().size(), after.size());
        for (const auto &feature : map.json.value(u"data"_s)[u"features"_s].toArray())
            QVERIFY(!demoWays.contains(feature.toObject().value(u"id"_s).toString()));
        const Answer search =
            http.post("/api/way/search/", {{u"page"_s, 1}, {u"maxPage"_s, 1}, {u"search"_s, u""_s}});
        // An empty search finds everything, at 12 to a page, rounded up: 24 ways give 35 / 12 = 2
        // pages, and 25 give 36 / 12 = 3.
        QCOMPARE(search.json.value(u"pages"_s).toInt(), int((after.size() + 11) / 12));
        const auto anna = Http::token(signIn(http, u"anna"_s, u"anna123"_s));
        QCOMPARE(http.post("/api/way/get", {{u"lorvan_uuid"_s, demoWays.first()}}, anna).status, 404);
        // The project itself stays with anna, but the deleted way no longer counts in it.
        QCOMPARE(http.get("/api/project/get?project_id=" + project.toStdString())
                     .json.value(u"data"_s)
                     .toArray()
                     .size(),
                 0);

        // The name and the address are free again.
        const Answer again = http.post("/api/user/register", {{u"username"_s, u"demo"_s},
                                                              {u"password"_s, u"Fresh-1"_s},
                                                              {u"password1"_s, u"Fresh-1"_s},
                                                              {u"email"_s, u"demo@example.com"_s},
                                                              {u"name"_s, u"New Demo"_s},
                                                              {u"country"_s, u"RU"_s}});
        QCOMPARE(again.status, 200);
        // Registering signs the new user in, with the token as data. The list must be empty, so
        // the old ways have not come back with the name; a failed request would fail here as well,
        // since allUuids then returns its status text.
        QVERIFY(allUuids(http, "/api/user/profile?id=-1&type=-1", u"ways"_s,
                         Http::token(again.json.value(u"data"_s).toString()))
                    .isEmpty());
    }

private:
    // Declared before the server, so it is destroyed after it and the files stay in place until
    // the server has gone.
    QTemporaryDir m_folder;
    std::unique_ptr<TestServer> m_server;
    // Empty until the first row of profileEditingRefusals creates the account.
    QString m_refusalToken;
};

static TestRegistration registerTest("profiles", [] { return new TstProfiles; });

#include "tst_profiles.moc"
