// Projects, static pages, complaints and hiding ways from one's own lists.
#include "database.h"
#include "staticpages.h"
#include "testserver.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A missing or non-string "info" comes back as an empty string, so comparing it with an expected
// word fails cleanly instead of crashing.
QString info(const Answer &answer) {
    return answer.json.value(u"info"_s).toString();
}

// Gathers one string field from an array of objects; despite the name, callers also pass "name"
// and "id". The set drops order and duplicates, and an item without the key adds an empty string.
QSet<QString> uuidsOf(const QJsonArray &items, const QString &key) {
    QSet<QString> result;
    for (const auto &item : items)
        result.insert(item.toObject().value(key).toString());
    return result;
}

} // namespace

// All tests here talk to one server started in initTestCase, and nothing is reset between them.
// They stay apart by creating accounts with different names, so a new test that changes data
// should use a fresh username too. The tests that hide ways compare what several viewers see,
// using the helpers in the private section.
class TstContent : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The seeded data is copied into a temporary folder first, because
    // the server is then started on that folder and the tests write to it.
    void initTestCase() {
        QVERIFY(copySeededDataDir(m_folder.path()));
        m_server = std::make_unique<TestServer>(m_folder.path());
        QVERIFY(m_server->start());
    }

    // Follows one project from an empty list through creation and listing to holding a way. The
    // account is new, which is what makes the exact counts of 0 and then 2 valid.
    void projectLifecycle() {
        const auto token = Http::token(m_server->createUser(u"collector"_s));
        const Http http = m_server->http();
        const Answer empty = http.get("/api/project/all?page=1", token);
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.json.value(u"data"_s).toArray().size(), 0);
        // An empty list still counts as one page, not zero.
        QCOMPARE(empty.json.value(u"pages"_s).toInt(), 1);

        // Kept as the plain text typed, outer blanks trimmed.
        const Answer first = http.post("/api/project/add", {{u"name"_s, u"  Горы & <b>мосты</b> "_s}}, token);
        QCOMPARE(first.status, 200);
        const QJsonObject created = first.json.value(u"data"_s).toObject();
        QCOMPARE(created.value(u"name"_s).toString(), u"Горы & <b>мосты</b>"_s);
        // Checks the form only: 36 characters, lower-case hex digits or dashes, with no braces
        // around them.
        QVERIFY(
            QRegularExpression(u"^[0-9a-f-]{36}$"_s).match(created.value(u"uuid"_s).toString()).hasMatch());
        const QString second = http.post("/api/project/add", {{u"name"_s, u"Second"_s}}, token)
                                   .json.value(u"data"_s)[u"uuid"_s]
                                   .toString();

        const QJsonArray listed = http.get("/api/project/all?page=1", token).json.value(u"data"_s).toArray();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].toObject().value(u"uuid"_s).toString(), second); // newest first
        QCOMPARE(listed[1].toObject().value(u"name"_s).toString(), u"Горы & <b>мосты</b>"_s);

        // The feed is read without a token, and its first way is used as the one to append.
        const QString way = http.get("/api/way/all?page=1").json.value(u"data"_s)[0][u"uuid"_s].toString();
        QCOMPARE(http.post("/api/project/way/append",
                           {{u"uuid_project"_s, created.value(u"uuid"_s)}, {u"uuid_lorvan"_s, way}}, token)
                     .status,
                 200);
        // No token is sent here, so this also shows that a project can be read by someone who is
        // not its owner.
        const Answer ways = http.get(
            "/api/project/get?project_id=" + created.value(u"uuid"_s).toString().toStdString() + "&page=1");
        QCOMPARE(ways.status, 200);
        QCOMPARE(ways.json.value(u"name"_s).toString(), u"Горы & <b>мосты</b>"_s);
        QCOMPARE(ways.json.value(u"pages"_s).toInt(), 1);
        // The project was empty before the append, so exactly one entry is expected.
        const QJsonArray entries = ways.json.value(u"data"_s).toArray();
        QCOMPARE(entries.size(), 1);
        const QJsonObject entry = entries[0].toObject();
        QVERIFY(entry.value(u"id"_s).isString());
        QCOMPARE(entry.value(u"way"_s)[u"uuid"_s].toString(), way);
        // Chained lookups on a missing key give an undefined value and finally an empty string, so
        // a missing level makes this check fail rather than crash.
        QVERIFY(
            entry.value(u"way"_s)[u"poster"_s][u"poster_250"_s].toString().contains(u"/media/posters/"_s));
        QVERIFY(entry.value(u"way"_s)[u"street"_s].isString());
        // A new entry's rating is 0, and still written as a float.
        QVERIFY2(ways.body.find(R"("rating":0.0)") != std::string::npos, ways.body.c_str());
    }

    // demo's seeded projects, readable by anyone who has the link.
    void seededProjectsAreShared() {
        const Http http = m_server->http();
        // Signs in with the seeded account instead of creating one, because the projects under
        // test belong to it.
        const QString token =
            http.post("/api/user/login", {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}})
                .json.value(u"auth_token"_s)
                .toString();
        const QJsonArray projects =
            http.get("/api/project/all?page=1", Http::token(token)).json.value(u"data"_s).toArray();
        // Compared as sets, so the order of the projects does not matter, but an additional name
        // would fail. No other test may add a project to this account.
        QCOMPARE(uuidsOf(projects, u"name"_s), (QSet<QString>{u"Москва"_s, u"Мосты и набережные"_s}));
        // Only one of the two projects has its ways examined. The comparison above has already
        // proved that its name is present, so the loop cannot pass by finding nothing.
        for (const auto &project : projects) {
            if (project.toObject().value(u"name"_s) != u"Москва"_s)
                continue;
            const Answer ways = http.get("/api/project/get?project_id=" +
                                         project.toObject().value(u"uuid"_s).toString().toStdString());
            QCOMPARE(ways.status, 200);
            const QJsonArray entries = ways.json.value(u"data"_s).toArray();
            // Without this check an empty project would skip the loop below and pass with nothing
            // examined.
            QVERIFY(!entries.isEmpty());
            for (const auto &entry : entries)
                QVERIFY(entry.toObject().value(u"way"_s)[u"street"_s].toString().startsWith(u"Москва"_s));
            // Looks at the raw body because parsed JSON no longer tells 4 from 4.0. The pattern
            // matches "rating":4, or "rating":4} but not "rating":4.0, where a dot follows the
            // digits.
            static const QRegularExpression wholeRating(uR"("rating":\d+[,}])"_s);
            QVERIFY2(!wholeRating.match(QString::fromStdString(ways.body)).hasMatch(), ways.body.c_str());
        }
    }

    // Bad text is answered with a word of its own, while a value of the wrong type or no value at
    // all gives data_not_correct. The column is a QJsonValue so that one table can hold strings, a
    // number and an absent value.
    void projectNameRefusals_data() {
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << QJsonValue(u""_s) << u"name_empty"_s;
        QTest::newRow("blank") << QJsonValue(u"   \t"_s) << u"name_empty"_s;
        QTest::newRow("too long") << QJsonValue(QString(101, u'я')) << u"name_too_long"_s;
        QTest::newRow("line break") << QJsonValue(u"two\nlines"_s) << u"name_not_correct"_s;
        QTest::newRow("a number") << QJsonValue(5) << u"data_not_correct"_s;
        // Undefined stands for a body without the key; projectNameRefusals recognises it and sends
        // an empty object.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"data_not_correct"_s;
    }

    // Runs once for each row above. All rows share one account, and since none of them may create
    // a project, the list must still be empty after every row.
    void projectNameRefusals() {
        QFETCH(QJsonValue, name);
        QFETCH(QString, word);
        // Created on the first row and kept in a member, because a second account with the same
        // name would be refused.
        if (m_refusedToken.isEmpty())
            m_refusedToken = m_server->createUser(u"namer"_s);
        QJsonObject body;
        if (!name.isUndefined())
            body.insert(u"name"_s, name);
        const Answer answer = m_server->http().post("/api/project/add", body, Http::token(m_refusedToken));
        QCOMPARE(answer.status, 400);
        QCOMPARE(info(answer), word);
        // A refusal must leave nothing behind, so the list is read back as well as the status.
        QCOMPARE(m_server->http()
                     .get("/api/project/all", Http::token(m_refusedToken))
                     .json.value(u"data"_s)
                     .toArray()
                     .size(),
                 0);
    }

    // Finds the limit by creating projects until one is refused, then checks how the full list is
    // split into pages.
    void projectCountIsBounded() {
        const auto token = Http::token(m_server->createUser(u"hoarder"_s));
        const Http http = m_server->http();
        int created = 0;
        // The ceiling of 300 ends the loop even if no limit is enforced. With the limit in place,
        // 200 requests succeed, the next is refused and the counter stays at 200.
        while (created < 300 &&
               http.post("/api/project/add", {{u"name"_s, QString::number(created)}}, token).status == 200)
            ++created;
        QCOMPARE(created, 200);
        QCOMPARE(info(http.post("/api/project/add", {{u"name"_s, u"one more"_s}}, token)),
                 u"too_many_projects"_s);
        // 200 projects at 100 to a page fill exactly two pages; the last, full page must not lead
        // to a third.
        QCOMPARE(http.get("/api/project/all?page=1", token).json.value(u"data"_s).toArray().size(), 100);
        QCOMPARE(http.get("/api/project/all?page=2", token).json.value(u"pages"_s).toInt(), 2);
    }

    // An empty word means that only the status is compared.
    void projectRefusals_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("list, nobody signed in") << "/api/project/all?page=1"_ba << 401 << QString();
        // The id has the form of a real one but belongs to no project, so the answer is 404 and
        // not the 400 given for malformed parameters.
        QTest::newRow("unknown project")
            << "/api/project/get?project_id=00000000-0000-4000-8000-000000000000"_ba << 404
            << u"project_not_found"_s;
        QTest::newRow("no project id") << "/api/project/get?page=1"_ba << 400 << u"data_not_correct"_s;
        QTest::newRow("page 0") << "/api/project/get?project_id=x&page=0"_ba << 400 << u"data_not_correct"_s;
    }

    void projectRefusals() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, word);
        // Sent without a token. That is the reason for the 401 on the list, while the other rows
        // get their 400 or 404 without signing in.
        const Answer answer = m_server->http().get(path.toStdString());
        QCOMPARE(answer.status, status);
        if (!word.isEmpty())
            QCOMPARE(info(answer), word);
    }

    // One row for each page id, with the language that decides which script and words staticPages
    // looks for. A page added to the server is not covered until it gets a row here.
    void staticPages_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("language"); // "ru", "en" or "both"
        const struct {
            int id;
            const char *language;
        } pages[] = {{1, "both"}, {2, "en"}, {3, "both"}, {4, "ru"},  {5, "en"}, {6, "ru"},
                     {7, "ru"},   {8, "en"}, {9, "ru"},   {10, "ru"}, {11, "en"}};
        for (const auto &page : pages)
            QTest::addRow("page %d", page.id) << page.id << QString::fromLatin1(page.language);
    }

    // Every page the client opens exists, is plain HTML with headings, lists, a table and links,
    // and is in the language the client chose it for.
    void staticPages() {
        QFETCH(int, id);
        QFETCH(QString, language);
        // Read without a token, so the pages must be open to people who have not signed in.
        const Answer answer = m_server->http().get("/api/stpage/get?id=" + std::to_string(id));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json.value(u"log"_s).isString());
        const QJsonObject data = answer.json.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"id"_s).toInt(), id);
        QVERIFY(!data.value(u"title"_s).toString().isEmpty());
        // A date that does not parse as ISO gives an invalid QDateTime, so this catches both a
        // missing and a misformatted value.
        QVERIFY(QDateTime::fromString(data.value(u"dt"_s).toString(), Qt::ISODate).isValid());
        const QString html = data.value(u"text"_s).toString();
        // "<table" has no closing bracket so that attributes are allowed. The link pattern needs
        // href to come first and to hold an absolute http or https address.
        for (const char *tag : {"<h2>", "<p>", "<table", "<a href=\"http"}) {
            QVERIFY2(html.contains(QString::fromLatin1(tag)), tag);
        }
        QVERIFY(html.contains(u"<ul>"_s) || html.contains(u"<ol>"_s));
        // "</table>" does not contain "<table", because a slash follows the bracket, so the two
        // counts are independent. Equal counts show that each table opened has a closing tag,
        // though not that the nesting is right.
        QCOMPARE(html.count(u"<table"_s), html.count(u"</table>"_s));
        QCOMPARE(html.count(u"<ul>"_s) + html.count(u"<ol>"_s),
                 html.count(u"</ul>"_s) + html.count(u"</ol>"_s));
        // This and the next two checks keep the pages free of script: no script elements, no
        // inline event attributes and no javascript: links.
        QVERIFY(!html.contains(u"<script"_s, Qt::CaseInsensitive));
        // Matches a blank, "on", more word characters and an equals sign. So " onload=" is caught,
        // while ordinary text such as " once more" is not.
        QVERIFY(!QRegularExpression(u"\\son\\w+\\s*="_s, QRegularExpression::CaseInsensitiveOption)
                     .match(html)
                     .hasMatch());
        QVERIFY(!html.contains(u"javascript:"_s, Qt::CaseInsensitive));

        static const QRegularExpression cyrillic(u"\\p{Cyrillic}"_s);
        // The title is joined to the text so that a Cyrillic title on an English page is caught
        // too.
        const QString everything = data.value(u"title"_s).toString() + html;
        // A single Cyrillic letter decides. "en" pages must have none, while "ru" and "both" pages
        // must have at least one; "both" pages must then also contain a common English word.
        QCOMPARE(cyrillic.match(everything).hasMatch(), language != u"en");
        if (language == u"both")
            QVERIFY(QRegularExpression(u"\\b(the|and|of)\\b"_s).match(html).hasMatch());
    }

    // A well-formed id that has no page gives 404, while an id that is absent or not a number
    // gives 400.
    void staticPageRefusals_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("page 0") << "/api/stpage/get?id=0"_ba << 404;
        // Computed from the page count so that the row stays just past the end when pages are
        // added. With eleven pages it asks for id 12.
        QTest::newRow("past the last")
            << QByteArray("/api/stpage/get?id=" + QByteArray::number(staticpages::count() + 1)) << 404;
        QTest::newRow("not a number") << "/api/stpage/get?id=abc"_ba << 400;
        QTest::newRow("no id") << "/api/stpage/get"_ba << 400;
    }

    void staticPageRefusals() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QCOMPARE(m_server->http().get(path.toStdString()).status, status);
    }

    // Sends two complaints about the same way from one account and reads them back through the
    // control surface. Both must be kept, in the order they were sent.
    void complaintIsStored() {
        const auto token = Http::token(m_server->createUser(u"reporter"_s));
        const Http http = m_server->http();
        // Takes the fourth way of the second page, so the seeded feed has to reach that far.
        const QString way = http.get("/api/way/all?page=2").json.value(u"data"_s)[3][u"uuid"_s].toString();
        // Tags, an ampersand and quotes are included because the text must come back exactly as
        // sent, neither escaped nor stripped.
        const QString text = u"<i>Номера</i> не размыты & \"лица\" видны"_s;
        const Answer answer =
            http.post("/api/complaint/add", {{u"way_id"_s, way}, {u"type"_s, 8}, {u"text"_s, text}}, token);
        QCOMPARE(answer.status, 200);
        // Reason 0 with an empty text is a valid complaint. Together with the 8 above and the
        // refusals of 9 and -1 in complaintRefusals_data, this fixes the accepted range at 0 to 8.
        QCOMPARE(
            http.post("/api/complaint/add", {{u"way_id"_s, way}, {u"type"_s, 0}, {u"text"_s, u""_s}}, token)
                .status,
            200);

        QJsonArray mine;
        // The endpoint lists complaints from all accounts, so only this reporter's are kept before
        // counting.
        for (const auto &value : http.get("/__emulator/complaints").json.value(u"complaints"_s).toArray()) {
            if (value.toObject().value(u"username"_s) == u"reporter"_s)
                mine.append(value);
        }
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine[0][u"way"_s].toString(), way);
        QCOMPARE(mine[0][u"reason"_s].toInt(), 8);
        QCOMPARE(mine[0][u"text"_s].toString(), text);
        QCOMPARE(mine[1][u"reason"_s].toInt(), 0);
        QCOMPARE(mine[1][u"text"_s].toString(), QString());
    }

    // Each row changes one thing in a valid complaint, so a refusal has a single possible cause.
    void complaintRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        // "(a way)" is a placeholder that complaintRefusals replaces with the uuid of a real way
        // before sending.
        const QJsonObject good{{u"way_id"_s, u"(a way)"_s}, {u"type"_s, 3}, {u"text"_s, u"x"_s}};
        // Works on a copy, so the valid body stays unchanged for the rows that follow.
        auto with = [&good](const QString &key, const QJsonValue &value) {
            QJsonObject changed = good;
            changed.insert(key, value);
            return changed;
        };
        QTest::newRow("nobody signed in") << good << false << 401 << QString();
        QTest::newRow("reason 9") << with(u"type"_s, 9) << true << 400 << u"data_not_correct"_s;
        QTest::newRow("reason -1") << with(u"type"_s, -1) << true << 400 << u"data_not_correct"_s;
        QTest::newRow("reason as text") << with(u"type"_s, u"1"_s) << true << 400 << u"data_not_correct"_s;
        // QJsonValue::toInt() gives 0 for a fraction or a string, and 0 is an accepted reason. A
        // handler relying on it alone would store the wrong reason instead of refusing, which this
        // row and the one before it would reveal.
        QTest::newRow("reason with a fraction")
            << with(u"type"_s, 1.5) << true << 400 << u"data_not_correct"_s;
        QTest::newRow("text too long")
            << with(u"text"_s, QString(2001, u'x')) << true << 400 << u"text_too_long"_s;
        QTest::newRow("unknown way") << with(u"way_id"_s, u"00000000-0000-4000-8000-000000000000"_s) << true
                                     << 404 << u"not_found"_s;
        // A default QJsonValue is null, so the key is still sent, with null as its value.
        QTest::newRow("way missing") << with(u"way_id"_s, QJsonValue()) << true << 400
                                     << u"data_not_correct"_s;
    }

    void complaintRefusals() {
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, word);
        const Http http = m_server->http();
        // Only rows that still hold the placeholder are changed; the unknown and null ids go out
        // as written. The row without sign-in gets a real way too, leaving the absent token as its
        // only fault.
        if (body.value(u"way_id"_s) == u"(a way)"_s)
            body.insert(u"way_id"_s, http.get("/api/way/all").json.value(u"data"_s)[0][u"uuid"_s]);
        // Empty headers mean that no token is sent at all.
        const auto headers = signedIn ? Http::token(viewerToken()) : httplib::Headers{};
        const Answer answer = http.post("/api/complaint/add", body, headers);
        QCOMPARE(answer.status, status);
        if (!word.isEmpty())
            QCOMPARE(info(answer), word);
    }

    // A hidden way leaves the viewer's feed, search, map and the author's channel, and only the
    // viewer's; its page still opens.
    void hiddenWayLeavesTheViewersLists() {
        const Http http = m_server->http();
        const auto hider = Http::token(m_server->createUser(u"hider"_s));
        const auto other = Http::token(m_server->createUser(u"other"_s));
        // Any way from the feed would do, as the hiding account is new and has hidden nothing yet.
        const QString way = http.get("/api/way/all?page=1").json.value(u"data"_s)[2][u"uuid"_s].toString();
        // The info field of the answer names the flag that was acted on, here bWay.
        const Answer hidden =
            http.post("/api/way/hidden", {{u"way_id"_s, way}, {u"bWay"_s, true}, {u"bUser"_s, false}}, hider);
        QCOMPARE(hidden.status, 200);
        QCOMPARE(info(hidden), u"bWay"_s);
        // Twice changes nothing.
        QCOMPARE(
            http.post("/api/way/hidden", {{u"way_id"_s, way}, {u"bWay"_s, true}, {u"bUser"_s, false}}, hider)
                .status,
            200);

        // The author is needed because everyList also compares that author's channel.
        const QString author = authorUuid(way);
        // Each of these calls also checks that the viewer's feed, search, map and channel agree,
        // so the sets compared below stand for all of those lists.
        const QSet<QString> forHider = everyList(hider, author);
        const QSet<QString> forOther = everyList(other, author);
        const QSet<QString> forNobody = everyList({}, author);
        QVERIFY(!forHider.contains(way));
        QVERIFY(forOther.contains(way));
        // An account that hid nothing sees the same as someone not signed in.
        QCOMPARE(forNobody, forOther);
        // Exactly one way may disappear: if the other account sees 40, the hider must see 39.
        QCOMPARE(forHider.size(), forOther.size() - 1);
        QCOMPARE(http.post("/api/way/get", {{u"lorvan_uuid"_s, way}}, hider).status, 200);
    }

    // The request names a way, and it is the author of that way who gets hidden. The account is
    // new, so what the previous test hid does not matter here.
    void hiddenAuthorLeavesTheViewersLists() {
        const Http http = m_server->http();
        const auto hider = Http::token(m_server->createUser(u"author-hider"_s));
        const QString way = http.get("/api/way/all?page=1").json.value(u"data"_s)[0][u"uuid"_s].toString();
        const QString author = authorUuid(way);
        const QSet<QString> authorsWays =
            uuidsOf(http.get("/api/user/profile?id=" + author.toStdString() + "&page=1")
                        .json.value(u"ways"_s)
                        .toArray(),
                    u"uuid"_s);
        // Must be read before the hiding request, since the expected result is worked out from it.
        const QSet<QString> before = everyList(hider, author);

        const Answer hidden =
            http.post("/api/way/hidden", {{u"way_id"_s, way}, {u"bUser"_s, true}, {u"bWay"_s, false}}, hider);
        QCOMPARE(hidden.status, 200);
        QCOMPARE(info(hidden), u"bUser"_s);
        const QSet<QString> after = everyList(hider, author);
        // An empty set intersects nothing, so without this check the next one could pass without
        // proving anything.
        QVERIFY(!authorsWays.isEmpty());
        QVERIFY(!after.intersects(authorsWays));
        // everyWayOf asks without a token, so it still returns the hidden author's ways. If the
        // viewer saw 40 ways and 6 were this author's, exactly the other 34 must remain.
        QCOMPARE(after, before - everyWayOf(author));
        // Others still see them.
        QVERIFY(everyList({}, author).contains(authorsWays));
    }

    // Rows without a way_id are given one by hidingRefusals. The "own" key is an instruction to
    // that test and is never sent.
    void hidingRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("nothing asked")
            << QJsonObject{{u"bWay"_s, false}, {u"bUser"_s, false}} << true << 400 << u"data_not_correct"_s;
        // The string "true" must be refused, not converted to a boolean.
        QTest::newRow("flag as text") << QJsonObject{{u"bWay"_s, u"true"_s}, {u"bUser"_s, false}} << true
                                      << 400 << u"data_not_correct"_s;
        QTest::newRow("nobody signed in")
            << QJsonObject{{u"bWay"_s, true}, {u"bUser"_s, false}} << false << 401 << QString();
        QTest::newRow("own way") << QJsonObject{{u"bWay"_s, true}, {u"bUser"_s, false}, {u"own"_s, true}}
                                 << true << 400 << u"own_way"_s;
        QTest::newRow("unknown way") << QJsonObject{{u"way_id"_s, u"00000000-0000-4000-8000-000000000000"_s},
                                                    {u"bWay"_s, true}}
                                     << true << 404 << u"not_found"_s;
    }

    void hidingRefusals() {
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, word);
        const Http http = m_server->http();
        QString token = viewerToken();
        // take() removes the marker from the body while reading it. In rows without it the value
        // is undefined, which toBool() turns into false.
        if (body.take(u"own"_s).toBool()) {
            token = http.post("/api/user/login", {{u"username"_s, u"ivan"_s}, {u"password"_s, u"ivan123"_s}})
                        .json.value(u"auth_token"_s)
                        .toString();
            // The account's own uuid is needed to look up its channel.
            const QString ivanUuid =
                http.get("/api/user/my?id=-1", Http::token(token)).json.value(u"data"_s)[u"id"_s].toString();
            // A set has no fixed order, so this may be any of the account's ways, and any will do.
            // The seeded data must give the account at least one, because begin() of an empty set
            // cannot be dereferenced.
            body.insert(u"way_id"_s, *everyWayOf(ivanUuid).begin());
        } else if (!body.contains(u"way_id"_s)) {
            // The viewer account is created by these tests and has no ways, so one from the feed
            // is certain to be someone else's.
            body.insert(u"way_id"_s, http.get("/api/way/all").json.value(u"data"_s)[1][u"uuid"_s]);
        }
        const Answer answer =
            http.post("/api/way/hidden", body, signedIn ? Http::token(token) : httplib::Headers{});
        QCOMPARE(answer.status, status);
        if (!word.isEmpty())
            QCOMPARE(info(answer), word);
    }

private:
    // Creates the account on first use and then returns the same token, because the username can
    // be registered only once. complaintRefusals and hidingRefusals share it, whichever runs
    // first.
    QString viewerToken() {
        if (m_viewerToken.isEmpty())
            m_viewerToken = m_server->createUser(u"viewer"_s);
        return m_viewerToken;
    }

    // Asks without a token, so the result does not depend on what any viewer has hidden. If the
    // way is not found, the result is an empty string.
    QString authorUuid(const QString &way) {
        return m_server->http()
            .post("/api/way/get", {{u"lorvan_uuid"_s, way}})
            .json.value(u"data"_s)[u"user"_s][u"id"_s]
            .toString();
    }

    // Reads the first three pages of the channel without a token, which gives the author's ways as
    // seen by someone who has hidden nothing. Ways beyond the third page would be left out.
    QSet<QString> everyWayOf(const QString &author) {
        QSet<QString> ways;
        for (int page = 1; page <= 3; ++page)
            ways += uuidsOf(
                m_server->http()
                    .get("/api/user/profile?id=" + author.toStdString() + "&page=" + std::to_string(page))
                    .json.value(u"ways"_s)
                    .toArray(),
                u"uuid"_s);
        return ways;
    }

    // The ways one viewer sees in the feed, the search and the map, each checked to agree, and in
    // the channel of the given author.
    QSet<QString> everyList(const httplib::Headers &viewer, const QString &author) {
        const Http http = m_server->http();
        QSet<QString> feed;
        QSet<QString> search;
        // The map below is read in a single request, so the whole feed has to fit into these three
        // pages for the sets to be equal. A larger seed needs a higher bound here and in
        // everyWayOf.
        for (int page = 1; page <= 3; ++page) {
            feed += uuidsOf(
                http.get("/api/way/all?page=" + std::to_string(page), viewer).json.value(u"data"_s).toArray(),
                u"uuid"_s);
            search += uuidsOf(http.post("/api/way/search/", {{u"page"_s, page}, {u"search"_s, u""_s}}, viewer)
                                  .json.value(u"data"_s)
                                  .toArray(),
                              u"uuid"_s);
        }
        // Map features carry the uuid of their way under "id", unlike the other lists, which use
        // "uuid".
        const QSet<QString> map = uuidsOf(http.post("/api/way/map/",
                                                    {{u"lat"_s, 55.0},
                                                     {u"lng"_s, 60.0},
                                                     {u"zoom"_s, 1.0},
                                                     {u"user"_s, QJsonValue()},
                                                     {u"type"_s, -1}},
                                                    viewer)
                                              .json.value(u"data"_s)[u"features"_s]
                                              .toArray(),
                                          u"id"_s);
        // QVERIFY and QCOMPARE return without a value on failure, which does not compile in a
        // function that returns a set. qFail() only records the failure, so the function goes on
        // and the calling test still fails.
        if (feed != search || feed != map)
            QTest::qFail("the feed, the search and the map disagree", __FILE__, __LINE__);
        QSet<QString> channel;
        for (int page = 1; page <= 3; ++page)
            channel += uuidsOf(
                http.get("/api/user/profile?id=" + author.toStdString() + "&page=" + std::to_string(page),
                         viewer)
                    .json.value(u"ways"_s)
                    .toArray(),
                u"uuid"_s);
        // contains() with a set asks whether all of its members are present, so the channel must
        // be a subset of the feed.
        if (!feed.contains(channel))
            QTest::qFail("the channel shows ways the feed does not", __FILE__, __LINE__);
        // Takes the author's full list and keeps what this viewer's feed shows. If one of 6 ways
        // is hidden, 5 are left and the channel must show those same 5; if the author is hidden,
        // both sets must be empty.
        QSet<QString> fromAuthor = feed & everyWayOf(author);
        if (fromAuthor != channel)
            QTest::qFail("the channel and the feed disagree about the author", __FILE__, __LINE__);
        // The feed can stand for the search and the map as well, since any difference has already
        // been recorded as a failure.
        return feed;
    }

    // Declared before the server because members are destroyed in reverse order: the server goes
    // first, and only then is its folder deleted.
    QTemporaryDir m_folder;
    // A pointer, because the server can be built only after initTestCase has filled the folder.
    std::unique_ptr<TestServer> m_server;
    // Kept between rows of projectNameRefusals, which all run on the same test object.
    QString m_refusedToken;
    QString m_viewerToken;
};

// Registers a function that makes the test object, so the object is not built until that function
// is called.
static TestRegistration registerTest("content", [] { return new TstContent; });

#include "tst_content.moc"
