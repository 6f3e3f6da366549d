// Map markers and the text search over the demo set.
#include "database.h"
#include "testserver.h"
#include "waylisting.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// What the tests need to know of a way, read straight from the database so that the server's
// answers are measured against something other than themselves. A paymentStatus of 1 means on
// sale.
struct Way {
    QString author;
    double lat = 0;
    double lng = 0;
    int paymentStatus = 0;
};

// Great-circle distance by the haversine formula, from degrees to kilometres. One degree of
// latitude along a meridian gives about 111.2 km. The squared sine repeats every 360 degrees, so
// two points on either side of the 180th meridian come out right as well.
double distanceKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double kRad = std::numbers::pi / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * kRad / 2), 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::pow(std::sin((lng2 - lng1) * kRad / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(a));
}

// A set forgets order and repeats, so it shows only which ways came back. List records keep their
// id under uuid, map features under id.
QSet<QString> uuids(const QJsonArray &items, const QString &key = u"uuid"_s) {
    QSet<QString> result;
    for (const auto &item : items)
        result.insert(item.toObject().value(key).toString());
    return result;
}

} // namespace

// Checks the map and the text search by working out the expected ways independently and comparing
// sets of uuids. For the map they come from m_ways, loaded once in initTestCase and filtered here
// by distance, author and sale state; for the search they come from an SQL query in each data row.
// Order, coordinates and page counts are checked separately, as a set can't show them.
class TstWaySearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(seededDataDir());
        QVERIFY(m_server->start());
        Database &db = m_server->emulator().database();
        auto lock = db.lock();
        auto rows = db.prepare("SELECT w.uuid, u.username, w.geo_lat, w.geo_lng, w.payment_status "
                               "FROM ways w JOIN users u ON u.id = w.user_id");
        // Columns are read by position, so these indexes must follow the order of the SELECT:
        // uuid, user name, latitude, longitude, status.
        while (rows.next())
            m_ways.insert(rows.text(0), Way{rows.text(1), rows.real(2), rows.real(3), int(rows.integer(4))});
        // The join drops a way whose author doesn't exist, and a repeated uuid would overwrite its
        // entry; either would lower this count.
        QCOMPARE(m_ways.size(), 36);
    }

    // Markers are the ways near the point, nearest first, each with its place and poster.
    void markersNearThePoint_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        QTest::newRow("Moscow, city view") << 55.75291 << 37.621564 << 12.0;
        QTest::newRow("Saint Petersburg, street view") << 59.9357 << 30.3259 << 15.0;
        QTest::newRow("the client's first request") << 55.75291 << 37.621564 << 4.0;
    }

    void markersNearThePoint() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        // Two and a half tile widths at that zoom.
        const double radiusKm = 40075.0 * 2.5 / std::pow(2.0, zoom);
        const Answer answer = m_server->http().post("/api/way/map/", {{u"lat"_s, lat},
                                                                      {u"lng"_s, lng},
                                                                      {u"zoom"_s, zoom},
                                                                      {u"user"_s, QJsonValue()},
                                                                      {u"type"_s, -1}});
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json.value(u"log"_s).isString());
        QVERIFY(answer.json.value(u"pages"_s).isDouble());
        const QJsonObject data = answer.json.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"type"_s).toString(), u"FeatureCollection"_s);

        QSet<QString> expected;
        for (auto it = m_ways.cbegin(); it != m_ways.cend(); ++it) {
            if (distanceKm(lat, lng, it->lat, it->lng) <= radiusKm)
                expected.insert(it.key());
        }
        QVERIFY(!expected.isEmpty());
        // Some ways must lie inside the radius and some outside, or a server that ignored the
        // distance would pass.
        QVERIFY(expected.size() < m_ways.size());
        const QJsonArray features = data.value(u"features"_s).toArray();
        // This must come before the loop: m_ways[...] below would quietly insert an empty Way for
        // an unknown id, and the equal sets rule that out.
        QCOMPARE(uuids(features, u"id"_s), expected);

        double previous = 0;
        for (const auto &value : features) {
            const QJsonObject feature = value.toObject();
            QCOMPARE(feature.value(u"type"_s).toString(), u"Feature"_s);
            const QJsonObject geometry = feature.value(u"geometry"_s).toObject();
            QCOMPARE(geometry.value(u"type"_s).toString(), u"Point"_s);
            const QJsonArray coordinates = geometry.value(u"coordinates"_s).toArray();
            const Way &way = m_ways[feature.value(u"id"_s).toString()];
            QCOMPARE(coordinates.size(), 2);
            // GeoJSON puts longitude first, the reverse of the latitude and longitude order used
            // elsewhere in this test.
            QCOMPARE(coordinates[0].toDouble(), way.lng);
            QCOMPARE(coordinates[1].toDouble(), way.lat);
            const double distance = distanceKm(lat, lng, way.lat, way.lng);
            // Two ways at equal distance may come in either order, hence >=. Starting from 0 lets
            // the first marker through at any distance.
            QVERIFY(distance >= previous);
            previous = distance;
            // Indexing a missing key gives Undefined and then an empty text, so a marker without a
            // poster fails here and doesn't crash.
            QVERIFY(feature.value(u"properties"_s)[u"poster"_s][u"poster_32"_s].toString().contains(
                u"/media/"_s));
        }
        // Coordinates are floats in the text too; a reader that tells them from integers reads them.
        static const QRegularExpression integral(uR"("coordinates":\[[^\]]*(\[|,)-?\d+[,\]])"_s);
        QVERIFY2(!integral.match(QString::fromStdString(answer.body)).hasMatch(), answer.body.c_str());
    }

    // Ways recorded at one place each have a marker of their own.
    void markersDoNotCoincide() {
        // Checks the seeded data itself, without a request: two ways at one latitude and longitude
        // would fall together in the set and make it smaller than m_ways.
        QSet<QPair<double, double>> places;
        for (const Way &way : std::as_const(m_ways))
            places.insert({way.lat, way.lng});
        QCOMPARE(places.size(), m_ways.size());
    }

    void markersFilteredByTypeAndUser_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("user"); // a user name, "-1" for the viewer (demo), or empty for all
        QTest::newRow("on sale") << 1 << QString();
        QTest::newRow("not for sale") << 0 << QString();
        QTest::newRow("anna's") << -1 << u"anna"_s;
        QTest::newRow("anna's on sale") << 1 << u"anna"_s;
        QTest::newRow("the viewer's own") << -1 << u"-1"_s;
    }

    void markersFilteredByTypeAndUser() {
        QFETCH(int, type);
        QFETCH(QString, user);
        const Http http = m_server->http();
        const QString token =
            http.post("/api/user/login", {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}})
                .json.value(u"auth_token"_s)
                .toString();
        // The user field takes three forms: null for everyone, the text "-1" for the signed-in
        // viewer, or a user's uuid. The rows give names for readability, so a name is looked up
        // below, while author keeps the name that m_ways is filtered by.
        QJsonValue userValue;
        QString author = user == u"-1" ? u"demo"_s : user;
        if (user == u"-1") {
            userValue = user;
        } else if (!user.isEmpty()) {
            Database &db = m_server->emulator().database();
            // The lock lasts only to the end of this block, so it isn't held while the server
            // answers the request below.
            auto lock = db.lock();
            auto row = db.prepare("SELECT uuid FROM users WHERE username = ?1");
            row.with(user);
            QVERIFY(row.next());
            userValue = row.text(0);
        }
        // At zoom 2 the radius is 40075 * 2.5 / 4, about 25047 km, more than half way round the
        // earth. The place therefore excludes nothing and only type and user decide.
        const Answer answer = http.post(
            "/api/way/map/",
            {{u"lat"_s, 55.0}, {u"lng"_s, 60.0}, {u"zoom"_s, 2.0}, {u"user"_s, userValue}, {u"type"_s, type}},
            Http::token(token));
        QCOMPARE(answer.status, 200);
        QSet<QString> expected;
        for (auto it = m_ways.cbegin(); it != m_ways.cend(); ++it) {
            // With type 0 a way of status 1 compares false with true and is dropped, while one of
            // status 0 compares false with false and is kept. An empty author lets every author
            // through.
            if ((type == -1 || (type == 1) == (it->paymentStatus == 1)) &&
                (author.isEmpty() || it->author == author))
                expected.insert(it.key());
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(uuids(answer.json.value(u"data"_s)[u"features"_s].toArray(), u"id"_s), expected);
    }

    void markerRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        // A body the server accepts. Each row changes one field of it, so a refusal can only come
        // from that field.
        const QJsonObject good{
            {u"lat"_s, 55.7}, {u"lng"_s, 37.6}, {u"zoom"_s, 4.0}, {u"user"_s, QJsonValue()}, {u"type"_s, -1}};
        auto with = [&good](const QString &key, const QJsonValue &value) {
            QJsonObject changed = good;
            // Undefined means that the key is to be left out, which is not the same as null: for
            // user, null is a valid value.
            if (value.isUndefined())
                changed.remove(key);
            else
                changed.insert(key, value);
            return changed;
        };
        QTest::newRow("lat missing") << with(u"lat"_s, QJsonValue::Undefined) << 400 << u"data_not_correct"_s;
        QTest::newRow("lat as text") << with(u"lat"_s, u"55.7"_s) << 400 << u"data_not_correct"_s;
        QTest::newRow("lat past the pole") << with(u"lat"_s, 91.0) << 400 << u"data_not_correct"_s;
        QTest::newRow("type 2") << with(u"type"_s, 2) << 400 << u"data_not_correct"_s;
        QTest::newRow("user a number") << with(u"user"_s, 5) << 400 << u"data_not_correct"_s;
        QTest::newRow("unknown user")
            << with(u"user"_s, u"00000000-0000-4000-8000-000000000000"_s) << 404 << u"not_found"_s;
        // The empty word tells markerRefusals to check only the status. The other fields are valid
        // and no token is sent, so the viewer is the one thing missing.
        QTest::newRow("own map, nobody signed in") << with(u"user"_s, u"-1"_s) << 401 << QString();
    }

    void markerRefusals() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, word);
        const Answer answer = m_server->http().post("/api/way/map/", body);
        QCOMPARE(answer.status, status);
        if (!word.isEmpty())
            QCOMPARE(answer.json.value(u"info"_s).toString(), word);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql"); // the ways expected, by a query of their own
        QTest::newRow("street") << u"Невский проспект"_s
                                << u"SELECT uuid FROM ways WHERE street LIKE '%Невский проспект%'"_s;
        // The same query as in the row above: the case of the typed text must not change what is
        // found.
        QTest::newRow("street, other case")
            << u"невский ПРОСПЕКТ"_s << u"SELECT uuid FROM ways WHERE street LIKE '%Невский проспект%'"_s;
        // Every word has to match, but not in the same field: here the city is in the street text,
        // while the second word may be there or in a tag.
        QTest::newRow("two words anywhere")
            << u"Москва набережная"_s
            << u"SELECT uuid FROM ways WHERE street LIKE 'Москва%' AND (street "
               "LIKE '%набережная%' OR id IN (SELECT way_id FROM way_tags WHERE "
               "name IN ('Набережная', 'Embankment')))"_s;
        // Tags are known by an English and a Russian name. This row and the next expect the same
        // ways, whichever language is typed.
        QTest::newRow("weather in English")
            << u"sunny"_s
            << u"SELECT uuid FROM ways WHERE id IN (SELECT way_id FROM way_tags WHERE name IN ('Sunny', 'Солнечно'))"_s;
        QTest::newRow("weather in Russian")
            << u"Солнечно"_s
            << u"SELECT uuid FROM ways WHERE id IN (SELECT way_id FROM way_tags WHERE name IN ('Sunny', 'Солнечно'))"_s;
        // The query has the stored spelling with ё while the search text has е, so the server must
        // treat the two letters as one.
        QTest::newRow("season with ё typed as е")
            << u"Небоскребы"_s
            << u"SELECT uuid FROM ways WHERE id IN (SELECT way_id FROM way_tags WHERE name IN ('Небоскрёбы', "
               "'Skyscrapers'))"_s;
        QTest::newRow("task text") << u"без обгонов"_s
                                   << u"SELECT uuid FROM ways WHERE task LIKE '%без обгонов%'"_s;
        // WHERE 0 is never true, so this query selects no rows.
        QTest::newRow("nothing") << u"zzzz"_s << u"SELECT uuid FROM ways WHERE 0"_s;
        QTest::newRow("empty text, everything") << u""_s << u"SELECT uuid FROM ways"_s;
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QSet<QString> expected;
        {
            Database &db = m_server->emulator().database();
            auto lock = db.lock();
            auto rows = db.prepare(sql.toUtf8().constData());
            while (rows.next())
                expected.insert(rows.text(0));
        }
        // Only the "zzzz" row may expect nothing. Elsewhere an empty set would mean that the query
        // no longer fits the demo set, and a search that finds nothing would pass.
        if (text != u"zzzz")
            QVERIFY(!expected.isEmpty());
        QSet<QString> found;
        int pages = 1;
        for (int page = 1; page <= pages; ++page) {
            const Answer answer = m_server->http().post(
                "/api/way/search/", {{u"page"_s, page}, {u"maxPage"_s, pages}, {u"search"_s, text}});
            QCOMPARE(answer.status, 200);
            pages = answer.json.value(u"pages"_s).toInt();
            // Checked on each page, because the union of the pages below would look right even if
            // the first one held everything.
            QVERIFY(answer.json.value(u"data"_s).toArray().size() <= WayListing::kPageSize);
            found += uuids(answer.json.value(u"data"_s).toArray());
        }
        QCOMPARE(found, expected);
        // Division rounded up, with at least one page. With 12 to a page, 25 ways give (25 + 11) /
        // 12 = 3 pages, and no ways give 0, raised to 1.
        QCOMPARE(pages, std::max<int>(
                            1, int((expected.size() + WayListing::kPageSize - 1) / WayListing::kPageSize)));
    }

    void searchPastTheLastPageIsEmpty() {
        const Answer answer = m_server->http().post(
            "/api/way/search/", {{u"page"_s, 4}, {u"maxPage"_s, 3}, {u"search"_s, u""_s}});
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json.value(u"data"_s).toArray().size(), 0);
        QCOMPARE(answer.json.value(u"pages"_s).toInt(), 3);
    }

    // Only the body varies between rows, as searchRefusals expects the same status and word for
    // all of them.
    void searchRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("page 0") << QJsonObject{{u"page"_s, 0}, {u"maxPage"_s, 1}, {u"search"_s, u"Москва"_s}};
        QTest::newRow("page as text")
            << QJsonObject{{u"page"_s, u"1"_s}, {u"maxPage"_s, 1}, {u"search"_s, u"x"_s}};
        // 1.5 is a JSON number like any other, so a check for "is a number" alone would let it
        // through.
        QTest::newRow("page with a fraction") << QJsonObject{{u"page"_s, 1.5}, {u"search"_s, u"x"_s}};
        QTest::newRow("text a number") << QJsonObject{{u"page"_s, 1}, {u"maxPage"_s, 1}, {u"search"_s, 5}};
        QTest::newRow("text too long")
            << QJsonObject{{u"page"_s, 1}, {u"maxPage"_s, 1}, {u"search"_s, QString(201, u'a')}};
    }

    void searchRefusals() {
        QFETCH(QJsonObject, body);
        const Answer answer = m_server->http().post("/api/way/search/", body);
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.json.value(u"info"_s).toString(), u"data_not_correct"_s);
    }

private:
    // Created in initTestCase, together with the contents of m_ways; the tests only read the two
    // after that.
    std::unique_ptr<TestServer> m_server;
    QHash<QString, Way> m_ways;
};

static TestRegistration registerTest("waysearch", [] { return new TstWaySearch; });

#include "tst_waysearch.moc"
