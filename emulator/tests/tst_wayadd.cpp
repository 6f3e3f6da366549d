// Creating a way: the formats the form offers, every field checked, and a new way kept out of
// sight until its files are in.
#include "database.h"
#include "publisher.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts rows straight from the table, so ways that the HTTP lists hide are counted too. The lock
// is declared before the statement and so is destroyed after it, which keeps the whole read under
// the lock. next() has to step onto the single result row before integer(0) can read it.
std::int64_t wayCount(Database &db) {
    auto lock = db.lock();
    auto row = db.prepare("SELECT COUNT(*) FROM ways");
    row.next();
    return row.integer(0);
}

// Keeps the order of the tiles. An entry without a text uuid becomes an empty string instead of
// being skipped, so the result is as long as the input.
QStringList uuidsOf(const QJsonArray &tiles) {
    QStringList uuids;
    for (const auto &tile : tiles)
        uuids << tile.toObject().value(u"uuid"_s).toString();
    return uuids;
}

} // namespace

// Qt Test runs these slots in the order they are declared, all against one server, with
// initTestCase first. Ways created by one test are still there for the next, so checks compare
// before and after or look for one uuid instead of expecting fixed totals.
class TstWayAdd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_anna = m_server.createUser(u"anna"_s);
        m_ivan = m_server.createUser(u"ivan"_s);
    }

    void formats() {
        const Answer answer = m_server.http().get("/api/way/add", Http::token(m_anna));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json.value(u"log"_s).isString());
        QVERIFY(answer.json.value(u"info"_s).isString());
        QVERIFY(answer.json.value(u"data"_s).isString());
        const QJsonArray images = answer.json.value(u"img_formats"_s).toArray();
        const QJsonArray videos = answer.json.value(u"video_formats"_s).toArray();
        const QJsonArray all = answer.json.value(u"all_formats"_s).toArray();
        QVERIFY(images.contains(u"jpg"_s) && images.contains(u"webp"_s));
        // Formats are listed in lower case only, so a client has to lower an extension before
        // looking it up.
        QVERIFY(videos.contains(u"mp4"_s) && !videos.contains(u"MP4"_s));
        for (const QJsonArray &part : {images, videos}) {
            for (const auto &format : part)
                QVERIFY2(all.contains(format), qPrintable(format.toString()));
        }
        // The comparison is strict: with 3 image and 4 video formats, the full list would need at
        // least 8 entries. It must therefore offer something beyond the two lists checked above.
        QVERIFY(all.size() > images.size() + videos.size());

        QCOMPARE(m_server.http().get("/api/way/add").status, 401);
    }

    void created() {
        const Publisher anna(m_server.http(), m_anna);
        const Answer answer = anna.addWay(Publisher::wayForm());
        QCOMPARE(answer.status, 200);
        const QString uuid = answer.json.value(u"data"_s).toString();
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(answer.json.value(u"info"_s).toString(), u"created"_s);
        QVERIFY(answer.json.value(u"img_formats"_s).isArray()); // the client reads one record for both

        // Read back with the author's token, because a way without its files answers 404 to other
        // users.
        const Answer page =
            m_server.http().post("/api/way/get", {{u"lorvan_uuid"_s, uuid}}, Http::token(m_anna));
        QCOMPARE(page.status, 200);
        const QJsonObject way = page.json.value(u"data"_s).toObject();
        QCOMPARE(way.value(u"street"_s).toString(), u"Москва, Тверская улица, 13"_s);
        // The form takes the place as two bare numbers, longitude first, and the page returns it
        // as POINT text in the same order.
        QCOMPARE(way.value(u"geo"_s).toString(), u"POINT (37.6173 55.7558)"_s);
        QCOMPARE(way.value(u"date_record"_s).toString(), u"2024-05-17T14:30:12Z"_s);
        QCOMPARE(way.value(u"task"_s).toString(), u"Проезд без остановок"_s);
        QVERIFY(!way.contains(u"extra"_s));
        QCOMPARE(way.value(u"comment"_s).toString(), u"Для клиента"_s);
        QCOMPARE(way.value(u"paymentStatus"_s).toInt(), 0);
        // Each tag is flattened to "type:name", so type 2 with name Снег becomes "2:Снег".
        // Comparing whole lists pins the order as well as the content, and a missing or additional
        // tag fails. One type may hold several tags, as 2 does here.
        QStringList tags;
        for (const auto &tag : way.value(u"tags"_s).toArray())
            tags << u"%1:%2"_s.arg(tag.toObject().value(u"type"_s).toInt())
                        .arg(tag.toObject().value(u"name"_s).toString());
        QCOMPARE(tags, (QStringList{u"0:Video"_s, u"1:Ночь"_s, u"2:Снег"_s, u"2:метель"_s, u"3:Город"_s,
                                    u"4:Зима"_s, u"5:29.97"_s, u"7:160"_s, u"8:4K"_s}));
    }

    // Until its preview and poster are in, a way is its author's alone.
    void unpublishedWayStaysOutOfSight() {
        const Publisher anna(m_server.http(), m_anna);
        const QString uuid = anna.createWay();
        QVERIFY(!uuid.isEmpty());
        const Http http = m_server.http();
        // Three viewers: the author, another user and, through the empty token, someone not signed
        // in, who sends no header at all. The public list and the search must leave the way out
        // even for its author.
        for (const QString &token : {m_anna, m_ivan, QString()}) {
            const httplib::Headers headers = token.isEmpty() ? httplib::Headers() : Http::token(token);
            QVERIFY(
                !uuidsOf(http.get("/api/way/all", headers).json.value(u"data"_s).toArray()).contains(uuid));
            QVERIFY(!uuidsOf(http.post("/api/way/search/", {{u"page"_s, 1}, {u"search"_s, u"Тверская"_s}},
                                       headers)
                                 .json.value(u"data"_s)
                                 .toArray())
                         .contains(uuid));
        }
        // The author's own profile leaves the way out as well; of the requests tried here and in
        // created(), only the direct one by uuid shows it to her.
        QVERIFY(
            !uuidsOf(http.get("/api/user/profile?id=-1", Http::token(m_anna)).json.value(u"ways"_s).toArray())
                 .contains(uuid));
        // Others get 404, as if the uuid did not exist, and a complaint about the way is answered
        // alike.
        QCOMPARE(http.post("/api/way/get", {{u"lorvan_uuid"_s, uuid}}, Http::token(m_ivan)).status, 404);
        QCOMPARE(http.post("/api/way/get", {{u"lorvan_uuid"_s, uuid}}).status, 404);
        QCOMPARE(http.post("/api/complaint/add", {{u"way_id"_s, uuid}, {u"type"_s, 1}, {u"text"_s, u"x"_s}},
                           Http::token(m_ivan))
                     .status,
                 404);
    }

    // Each row overrides a single field of an otherwise valid form, so the expected code can only
    // come from that field. refused() runs once per row.
    void refused_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("info");

        QTest::newRow("no type") << QJsonObject{{u"type"_s, QJsonArray()}} << u"type_not_correct"_s;
        // Exactly one type is required. A wrong count gives type_not_correct, while one unknown
        // value, or a text in place of the list, gives tag_not_correct.
        QTest::newRow("two types") << QJsonObject{{u"type"_s, QJsonArray{u"Video"_s, u"Image"_s}}}
                                   << u"type_not_correct"_s;
        QTest::newRow("unknown type")
            << QJsonObject{{u"type"_s, QJsonArray{u"Movie"_s}}} << u"tag_not_correct"_s;
        QTest::newRow("type as text") << QJsonObject{{u"type"_s, u"Video"_s}} << u"tag_not_correct"_s;
        QTest::newRow("time of day outside the choices")
            << QJsonObject{{u"timeOfDay"_s, QJsonArray{u"night"_s}}} << u"tag_not_correct"_s;
        QTest::newRow("season outside the choices")
            << QJsonObject{{u"season"_s, QJsonArray{u"Monsoon"_s}}} << u"tag_not_correct"_s;
        QTest::newRow("tag not a text") << QJsonObject{{u"weather"_s, QJsonArray{1}}} << u"tag_not_correct"_s;
        QTest::newRow("blank tag") << QJsonObject{{u"place"_s, QJsonArray{u"  "_s}}} << u"tag_not_correct"_s;
        // The escape takes exactly four hex digits, so this is the letter a, the control character
        // 7 and the letter b.
        QTest::newRow("tag with a control character")
            << QJsonObject{{u"place"_s, QJsonArray{u"a\u0007b"_s}}} << u"tag_not_correct"_s;
        // One past a round limit: 101 characters must already be refused. The 501 and 2001 below
        // work the same way.
        QTest::newRow("tag too long")
            << QJsonObject{{u"fps"_s, QJsonArray{QString(101, u'9')}}} << u"tag_not_correct"_s;
        QTest::newRow("missing list") << QJsonObject{{u"height"_s, QJsonValue()}} << u"tag_not_correct"_s;
        QTest::newRow("geo with one number") << QJsonObject{{u"geo"_s, u"37.6"_s}} << u"geo_not_correct"_s;
        // The second number is the latitude, and 95 lies beyond 90.
        QTest::newRow("geo latitude out of range")
            << QJsonObject{{u"geo"_s, u"37.6 95.0"_s}} << u"geo_not_correct"_s;
        QTest::newRow("geo words") << QJsonObject{{u"geo"_s, u"east north"_s}} << u"geo_not_correct"_s;
        // The POINT text that the server returns is not accepted as input.
        QTest::newRow("geo as a point")
            << QJsonObject{{u"geo"_s, u"POINT (37.6 55.7)"_s}} << u"geo_not_correct"_s;
        QTest::newRow("no street") << QJsonObject{{u"street"_s, u""_s}} << u"street_not_correct"_s;
        QTest::newRow("street too long")
            << QJsonObject{{u"street"_s, QString(501, u'a')}} << u"street_not_correct"_s;
        QTest::newRow("task too long")
            << QJsonObject{{u"task"_s, QString(2001, u'a')}} << u"text_not_correct"_s;
        QTest::newRow("comment a number") << QJsonObject{{u"comment"_s, 5}} << u"text_not_correct"_s;
        QTest::newRow("no local link")
            << QJsonObject{{u"local_link"_s, QJsonValue()}} << u"local_link_not_correct"_s;
        QTest::newRow("date in another form")
            << QJsonObject{{u"date_record"_s, u"17.05.2024 14:30"_s}} << u"date_not_correct"_s;
        // 2024 is a leap year, but February still ends on the 29th, so a check of the pattern
        // alone would let this through.
        QTest::newRow("date that does not exist")
            << QJsonObject{{u"date_record"_s, u"2024-02-30 14:30:12.000"_s}} << u"date_not_correct"_s;
        QTest::newRow("date with a zone")
            << QJsonObject{{u"date_record"_s, u"2024-05-17 14:30:12.000Z"_s}} << u"date_not_correct"_s;
    }

    void refused() {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, info);
        const Publisher anna(m_server.http(), m_anna);
        const std::int64_t before = wayCount(m_server.emulator().database());
        const Answer answer = anna.addWay(Publisher::wayForm(changes));
        QCOMPARE(answer.status, 200);
        // A refusal still has status 200, so callers must look at data: a uuid on success, false
        // otherwise. Comparing with a JSON false also fails on a missing or null value, which
        // toBool() would hide.
        QCOMPARE(answer.json.value(u"data"_s), QJsonValue(false));
        QCOMPARE(answer.json.value(u"info"_s).toString(), info);
        QVERIFY(!answer.json.value(u"log"_s).toString().isEmpty());
        QVERIFY(answer.json.value(u"all_formats"_s).isArray());
        // A refused form must leave no row behind, not even a hidden draft.
        QCOMPARE(wayCount(m_server.emulator().database()), before);
    }

    void optionalPlaceAndTexts() {
        const Publisher anna(m_server.http(), m_anna);
        // Null is accepted for the place and both texts, and an empty list for the season, whereas
        // a null height is refused in refused_data().
        const QString uuid = anna.createWay({{u"geo"_s, QJsonValue()},
                                             {u"task"_s, QJsonValue()},
                                             {u"comment"_s, QJsonValue()},
                                             {u"season"_s, QJsonArray()},
                                             {u"timeOfDay"_s, QJsonArray{u"Morning"_s}}});
        QVERIFY(!uuid.isEmpty());
        const QJsonObject way = m_server.http()
                                    .post("/api/way/get", {{u"lorvan_uuid"_s, uuid}}, Http::token(m_anna))
                                    .json.value(u"data"_s)
                                    .toObject();
        // Fields left empty are absent from the page, not present as null.
        QVERIFY(!way.contains(u"geo"_s));
        QVERIFY(!way.contains(u"task"_s));
    }

    void draftsAreBounded() {
        // A user of her own, since the limit counts drafts per author and filling it for anna
        // would make her other forms fail. Ways 1 to 100 succeed and number 101 is refused.
        const Publisher olga(m_server.http(), m_server.createUser(u"olga"_s));
        for (int i = 0; i < 100; ++i)
            QVERIFY(!olga.createWay().isEmpty());
        const Answer refused = olga.addWay(Publisher::wayForm());
        QCOMPARE(refused.json.value(u"data"_s), QJsonValue(false));
        QCOMPARE(refused.json.value(u"info"_s).toString(), u"too_many_drafts"_s);
    }

    // No token gives 401, but a token the server does not know gives 400, so the two cases can be
    // told apart.
    void needsSignIn() {
        const Answer anonymous = m_server.http().post("/api/way/add", Publisher::wayForm());
        QCOMPARE(anonymous.status, 401);
        const Answer badToken =
            m_server.http().post("/api/way/add", Publisher::wayForm(), Http::token(u"nope"_s));
        QCOMPARE(badToken.status, 400);
    }

private:
    TestServer m_server;
    // Tokens returned by createUser, not user names; they go into Http::token() as they are.
    QString m_anna;
    QString m_ivan;
};

// Runs during static initialisation, so the test is registered before main() without being named
// elsewhere. The lambda delays building the object, and with it the server member, until the test
// is wanted.
static TestRegistration registerTest("wayadd", [] { return new TstWayAdd; });

#include "tst_wayadd.moc"
