// Changing a published way: its editable values in the record's shape, a change stored with the
// checks of a new way, the place sent back unread kept, and the way's author alone allowed.
#include "database.h"
#include "publisher.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The id is percent-encoded so that it stays one query value whatever it holds. "x&way_uuid=way"
// from access_data() goes out as "x%26way_uuid%3Dway"; sent raw, its "&" would start a second
// way_uuid.
std::string changePath(const QString &uuid) {
    return "/api/way/change?way_uuid=" + QUrl::toPercentEncoding(uuid).toStdString();
}

// The edit form's body for a way: the upload form's keys without local_link, way_uuid first and
// uuid last.
QJsonObject changeForm(const QString &uuid, const QJsonObject &changes = {}) {
    // The changes are applied twice: wayForm() gets them first, and the loop below writes them
    // again last. They therefore win over the two ids set here, and a key that wayForm() would
    // leave out or rework still goes out exactly as the test gave it.
    QJsonObject form = Publisher::wayForm(changes);
    form.remove(u"local_link"_s);
    // The same id goes in under both keys, because a body whose ids differ, or that lacks one, is
    // answered with 400 (see idsMustAgree).
    form.insert(u"way_uuid"_s, uuid);
    form.insert(u"uuid"_s, uuid);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        form.insert(it.key(), it.value());
    return form;
}

QStringList tagTexts(const QJsonObject &data) {
    QStringList out;
    // Each tag becomes "type:name", so type 2 with the name "метель" reads "2:метель". A missing
    // type reads as 0 and a missing tags array gives an empty list, so neither stops the test
    // here.
    for (const auto &tag : data.value(u"tags"_s).toArray())
        out << u"%1:%2"_s.arg(tag.toObject().value(u"type"_s).toInt())
                   .arg(tag.toObject().value(u"name"_s).toString());
    return out;
}

} // namespace

// The tests share one server, two users and the way m_way, which has to keep its first values:
// valuesInTheRecordsShape() compares it with fixed texts. Tests that store a change therefore make
// a way of their own, and those that send refused changes for m_way read it before and after.
class TstWayChange : public QObject {
    Q_OBJECT

    QJsonObject values(const QString &uuid) {
        // Reads as anna, the author of the ways made here, since another user gets 403. The status
        // is not checked: an answer without a data object comes back as an empty object.
        const Answer answer = m_server.http().get(changePath(uuid), Http::token(m_anna));
        return answer.json.value(u"data"_s).toObject();
    }

private slots:
    void initTestCase() {
        // The order matters: the users are created on the running server, and the way is published
        // with anna's token. When a check fails here, Qt Test runs none of the test functions.
        QVERIFY(m_server.start());
        m_anna = m_server.createUser(u"anna"_s);
        m_ivan = m_server.createUser(u"ivan"_s);
        m_way = Publisher(m_server.http(), m_anna).publishedWay();
        QVERIFY(!m_way.isEmpty());
    }

    void valuesInTheRecordsShape() {
        const Answer answer = m_server.http().get(changePath(m_way), Http::token(m_anna));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json.value(u"log"_s).isString());
        const QJsonObject data = answer.json.value(u"data"_s).toObject();
        // isString() is false for a missing key as well as for null or a number, so this one check
        // covers presence and type. The two prices have to be texts too, not JSON numbers.
        // QVERIFY2 prints the key that failed.
        for (const char *key :
             {"uuid", "geo", "street", "time", "date_record", "price_rub", "price_usd", "dt"})
            QVERIFY2(data.value(QLatin1StringView(key)).isString(), key);
        for (const char *key : {"user", "preview", "typeContent", "framerate", "resolution", "height"})
            QVERIFY2(data.value(QLatin1StringView(key)).isObject(), key);
        QVERIFY(data.value(u"raw"_s).isArray());
        QCOMPARE(data.value(u"uuid"_s).toString(), m_way);
        // The point is written longitude first: 37.6173 is Moscow's longitude and 55.7558 its
        // latitude.
        QCOMPARE(data.value(u"geo"_s).toString(), u"POINT (37.6173 55.7558)"_s);
        QCOMPARE(data.value(u"street"_s).toString(), u"Москва, Тверская улица, 13"_s);
        QCOMPARE(data.value(u"date_record"_s).toString(), u"2024-05-17T14:30:12Z"_s);
        QCOMPARE(data.value(u"resolution"_s).toObject().value(u"name"_s).toString(), u"4K"_s);
        QCOMPARE(data.value(u"resolution"_s).toObject().value(u"type"_s).toInt(), 8);
        QCOMPARE(data.value(u"framerate"_s).toObject().value(u"name"_s).toString(), u"29.97"_s);
        QCOMPARE(data.value(u"comment"_s).toString(), u"Для клиента"_s);
        QVERIFY(tagTexts(data).contains(u"2:метель"_s));
        QVERIFY(QDateTime::fromString(data.value(u"dt"_s).toString(), Qt::ISODate).isValid());
        const QJsonObject preview = data.value(u"preview"_s).toObject();
        for (const char *key : {"uuid", "dt", "format", "local_link"})
            QVERIFY2(preview.value(QLatin1StringView(key)).isString(), key);
        // JSON has a single number type in Qt, so isDouble() also accepts whole numbers. The
        // preview's user is a number here, while the way's own user above is an object.
        QVERIFY(preview.value(u"size"_s).isDouble());
        QVERIFY(preview.value(u"user"_s).isDouble());
    }

    void wayWithoutSomeTags() {
        const Publisher anna(m_server.http(), m_anna);
        // Two ways of leaving a value out: an empty list for the tag and JSON null for the point.
        // The way is only created, not published, which is why its preview is still to come.
        const QString uuid = anna.createWay({{u"fps"_s, QJsonArray()}, {u"geo"_s, QJsonValue()}});
        QVERIFY(!uuid.isEmpty());
        const QJsonObject data = values(uuid);
        // Still every key: a tag it lacks is an empty name of its kind, no point an empty place.
        QCOMPARE(data.value(u"framerate"_s).toObject().value(u"name"_s).toString(), QString());
        // The type is what proves the entry is there: an absent framerate would also give an empty
        // name above, but its type would read as 0, not 5.
        QCOMPARE(data.value(u"framerate"_s).toObject().value(u"type"_s).toInt(), 5);
        QCOMPARE(data.value(u"geo"_s).toString(), QString());
        QVERIFY(data.value(u"preview"_s).isObject()); // not in yet
    }

    void changeIsStored() {
        const Publisher anna(m_server.http(), m_anna);
        // A fresh way, so that the stored change does not reach the tests that rely on m_way.
        const QString uuid = anna.publishedWay();
        const Answer saved =
            m_server.http().post("/api/way/change",
                                 changeForm(uuid, {{u"geo"_s, u"30.31 59.93"_s},
                                                   {u"street"_s, u"Невский проспект, 1"_s},
                                                   {u"weather"_s, QJsonArray{u"Туман над рекой"_s}},
                                                   {u"season"_s, QJsonArray{u"Лето"_s, u"Осень"_s}},
                                                   {u"task"_s, QJsonValue()},
                                                   {u"extra"_s, u"Ещё"_s},
                                                   {u"date_record"_s, u"2023-08-01 06:05:04.000"_s}}),
                                 Http::token(m_anna));
        QCOMPARE(saved.status, 200);
        // The status alone does not prove a save: a refused change is answered with 200 as well,
        // but with data false and a reason in info.
        QCOMPARE(saved.json.value(u"data"_s), QJsonValue(true));

        const QJsonObject data = values(uuid);
        // The form takes the bare pair "30.31 59.93", and the record gives it back wrapped as a
        // POINT text in the same order.
        QCOMPARE(data.value(u"geo"_s).toString(), u"POINT (30.31 59.93)"_s);
        QCOMPARE(data.value(u"street"_s).toString(), u"Невский проспект, 1"_s);
        // The form's date has a blank, milliseconds and no zone: "2023-08-01 06:05:04.000" comes
        // back as "2023-08-01T06:05:04Z", the same clock time marked as UTC.
        QCOMPARE(data.value(u"date_record"_s).toString(), u"2023-08-01T06:05:04Z"_s);
        // Null takes the task out of the record altogether. An absent point, in contrast, still
        // reads as an empty text.
        QVERIFY(!data.contains(u"task"_s));
        QCOMPARE(data.value(u"extra"_s).toString(), u"Ещё"_s);
        const QStringList tags = tagTexts(data);
        // The lists sent replace the stored ones instead of adding to them, so the new names have
        // to be present and the former weather and season gone.
        QVERIFY(tags.contains(u"2:Туман над рекой"_s));
        QVERIFY(!tags.contains(u"2:Снег"_s));
        QVERIFY(tags.contains(u"4:Лето"_s) && tags.contains(u"4:Осень"_s) && !tags.contains(u"4:Зима"_s));
        // Counted, not just looked up, because contains() would not notice the content type being
        // stored a second time by the change.
        QCOMPARE(tags.count(u"0:Video"_s), 1);

        // The way page shows the same.
        const QJsonObject page = m_server.http()
                                     .post("/api/way/get", {{u"lorvan_uuid"_s, uuid}}, Http::token(m_ivan))
                                     .json.value(u"data"_s)
                                     .toObject();
        // Read with ivan's token through another endpoint, so this also shows that the change
        // reaches users other than the author.
        QCOMPARE(page.value(u"street"_s).toString(), u"Невский проспект, 1"_s);
        QCOMPARE(page.value(u"geo"_s).toString(), u"POINT (30.31 59.93)"_s);
    }

    void placeTextSentBackKeepsThePoint() {
        const Publisher anna(m_server.http(), m_anna);
        const QString uuid = anna.publishedWay();
        // This is the record's own "POINT (…)" text, not the bare pair the form otherwise takes.
        // It is accepted only as the text of the way's present point; refused_data() has a row
        // where the same form with other numbers is turned down.
        const QString place = values(uuid).value(u"geo"_s).toString();
        QCOMPARE(m_server.http()
                     .post("/api/way/change",
                           changeForm(uuid, {{u"geo"_s, place}, {u"street"_s, u"Другая"_s}}),
                           Http::token(m_anna))
                     .json.value(u"data"_s),
                 QJsonValue(true));
        QCOMPARE(values(uuid).value(u"geo"_s).toString(), place);
        // The new street proves that the change was really stored, so the unchanged point above is
        // not just the result of a request that did nothing.
        QCOMPARE(values(uuid).value(u"street"_s).toString(), u"Другая"_s);
        // Null takes the point away, as in a new way's form.
        QCOMPARE(
            m_server.http()
                .post("/api/way/change", changeForm(uuid, {{u"geo"_s, QJsonValue()}}), Http::token(m_anna))
                .json.value(u"data"_s),
            QJsonValue(true));
        QCOMPARE(values(uuid).value(u"geo"_s).toString(), QString());
    }

    // Each row spoils one field of an otherwise complete form, so the expected info names the
    // check that has to catch it.
    void refused_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("info");
        QTest::newRow("two types") << QJsonObject{{u"type"_s, QJsonArray{u"Video"_s, u"Image"_s}}}
                                   << u"type_not_correct"_s;
        // Seasons come from a fixed set, unlike weather, where changeIsStored() gets a text of its
        // own accepted.
        QTest::newRow("season of its own")
            << QJsonObject{{u"season"_s, QJsonArray{u"Монсун"_s}}} << u"tag_not_correct"_s;
        // A list holding an empty name is refused, whereas an empty list is how a way goes without
        // the tag (see wayWithoutSomeTags).
        QTest::newRow("empty tag") << QJsonObject{{u"fps"_s, QJsonArray{u""_s}}} << u"tag_not_correct"_s;
        QTest::newRow("place text of another point")
            << QJsonObject{{u"geo"_s, u"POINT (1 2)"_s}} << u"geo_not_correct"_s;
        QTest::newRow("double blank") << QJsonObject{{u"geo"_s, u"30.31  59.93"_s}} << u"geo_not_correct"_s;
        QTest::newRow("blank street") << QJsonObject{{u"street"_s, u"  "_s}} << u"street_not_correct"_s;
        QTest::newRow("text too long")
            << QJsonObject{{u"comment"_s, QString(2001, u'a')}} << u"text_not_correct"_s;
        // Null clears the task or the point, but a way cannot go without its recording date.
        QTest::newRow("no date") << QJsonObject{{u"date_record"_s, QJsonValue()}} << u"date_not_correct"_s;
        // This is the shape in which the record itself returns the date. Unlike the place text, it
        // is not accepted back: the form wants the date without "T" and "Z".
        QTest::newRow("date with a zone")
            << QJsonObject{{u"date_record"_s, u"2024-05-17T14:30:12Z"_s}} << u"date_not_correct"_s;
    }
    void refused() {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, info);
        const QJsonObject before = values(m_way);
        const Answer answer =
            m_server.http().post("/api/way/change", changeForm(m_way, changes), Http::token(m_anna));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json.value(u"data"_s), QJsonValue(false));
        QCOMPARE(answer.json.value(u"info"_s).toString(), info);
        QVERIFY(!answer.json.value(u"log"_s).toString().isEmpty());
        // The whole record is compared, not only the spoiled field, so a change that is refused
        // after part of it was stored fails here.
        QCOMPARE(values(m_way), before);
    }

    void access_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        // The empty info makes access() skip its checks of info and data, so for a signed-out user
        // only the status is pinned.
        QTest::newRow("signed out") << u""_s << u"way"_s << 401 << QString();
        QTest::newRow("another user") << u"ivan"_s << u"way"_s << 403 << u"not_author"_s;
        QTest::newRow("unknown way") << u"anna"_s << u"7c9e6679-0000-0000-0000-000000000000"_s << 404
                                     << u"not_found"_s;
        QTest::newRow("id with query characters")
            << u"anna"_s << u"x&way_uuid=way"_s << 404 << u"not_found"_s;
    }
    void access() {
        QFETCH(QString, who);
        QFETCH(QString, way);
        QFETCH(int, status);
        QFETCH(QString, info);
        // The text "way" in a row is replaced by the published way's id, which is not fixed in the
        // source; any other text is sent as the id itself.
        const QString uuid = way == u"way"_s ? m_way : way;
        const QString token = who == u"anna"_s ? m_anna : who == u"ivan"_s ? m_ivan : QString();
        // Signed out means no token header at all, not a header with an empty token.
        const httplib::Headers headers = token.isEmpty() ? httplib::Headers{} : Http::token(token);
        const QJsonObject before = values(m_way);

        // Reading the form's values and saving them have to be refused alike, so both requests are
        // held to the same status and info.
        const Answer got = m_server.http().get(changePath(uuid), headers);
        QCOMPARE(got.status, status);
        const Answer posted =
            m_server.http().post("/api/way/change", changeForm(uuid, {{u"street"_s, u"Чужая"_s}}), headers);
        QCOMPARE(posted.status, status);
        if (!info.isEmpty()) {
            QCOMPARE(got.json.value(u"info"_s).toString(), info);
            QCOMPARE(posted.json.value(u"info"_s).toString(), info);
            // isNull() is false for a missing key, so a refusal has to carry data explicitly as
            // null.
            QVERIFY(got.json.value(u"data"_s).isNull());
        }
        QCOMPARE(values(m_way), before);
    }

    // Malformed requests get 400, apart from the 404 that access() expects when both ids agree but
    // name no way. Tried in turn: two different ids, way_uuid without uuid, and a GET without any
    // id.
    void idsMustAgree() {
        QJsonObject form = changeForm(m_way);
        form.insert(u"way_uuid"_s, u"another"_s);
        QCOMPARE(m_server.http().post("/api/way/change", form, Http::token(m_anna)).status, 400);
        form.remove(u"uuid"_s);
        QCOMPARE(m_server.http().post("/api/way/change", form, Http::token(m_anna)).status, 400);
        QCOMPARE(m_server.http().get("/api/way/change", Http::token(m_anna)).status, 400);
    }

private:
    TestServer m_server;
    QString m_anna;
    QString m_ivan;
    QString m_way;
};

// A factory is registered, not an object, so the test object and its server come into being when
// the lambda is called.
static TestRegistration registerTest("waychange", [] { return new TstWayChange; });

#include "tst_waychange.moc"
