// The records of the place search and of reverse geocoding, and the markers made from a
// map answer: numbers as numbers or decimal texts, the address forms, skipped markers.

#include "TestMain.h"
#include "records/AddressModel.h"
#include "records/MarkerModel.h"
#include "records/OpenStreetMapPlace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Exercises three readers with hand-built JSON: the place search record, the address of a reverse
// geocoding answer, and the markers derived from a map answer. The place tests start from the
// sample built here and change one key, or put it into a response list, then compare the values
// read or the path in the error. Good places are also written to JSON and read again. The address
// tests check the joined text, and the marker test follows features through MapMarkersRequest and
// then markersOf, where unusable places drop out.
QJsonObject place() {
    // As the public service writes it: numbers as texts, the box as four texts.
    return QJsonDocument::fromJson(
               R"({"place_id": 133570, "licence": "Data © OpenStreetMap contributors, ODbL 1.0.",
        "osm_type": "relation", "osm_id": 62422, "lat": "52.5173885", "lon": "13.3951309", "class": "boundary",
        "type": "administrative", "place_rank": 8, "importance": 0.8652, "addresstype": "city", "name": "Berlin",
        "display_name": "Berlin, Deutschland", "boundingbox": ["52.3382448", "52.6755087", "13.0883450", "13.7611609"]})")
        .object();
}

// Builds the smallest feature that the map answer reader accepts. The poster text is derived from
// the id, so a test can tell whose picture a marker carries. The outer QString turns the
// concatenation into a plain string that can be stored as a JSON value.
QJsonObject feature(const QString &id, const QJsonValue &coordinates) {
    return QJsonObject{
        {u"id"_s, id},
        {u"type"_s, u"Feature"_s},
        {u"geometry"_s, QJsonObject{{u"type"_s, u"Point"_s}, {u"coordinates"_s, coordinates}}},
        {u"properties"_s,
         QJsonObject{{u"poster"_s, QJsonObject{{u"poster_32"_s, QString(u"https://m/"_s + id)}}}}}};
}

} // namespace

class PlacesTest : public QObject {
    Q_OBJECT

private slots:
    void placeReadsNumbersFromTexts() {
        const auto read = OpenStreetMapPlace::fromJson(place());
        QVERIFY2(read, qPrintable(read ? QString() : read.error().message()));
        // Sent as the text "52.5173885" but held as a double; importance, sent as a real number,
        // passes through the same record.
        QCOMPARE(read->lat(), 52.5173885);
        QCOMPARE(read->lon(), 13.3951309);
        QCOMPARE(read->importance(), 0.8652);
        QCOMPARE(read->boundingbox(), (QList<double>{52.3382448, 52.6755087, 13.0883450, 13.7611609}));
        QCOMPARE(read->displayName(), u"Berlin, Deutschland"_s);
        // Written back with numbers, and read again to the same record.
        const QJsonObject back = read->toJson();
        // Writing does not restore the texts: lat goes out as a number. The reader therefore has
        // to take both forms, or the second read below would fail.
        QVERIFY(back.value(u"lat"_s).isDouble());
        // The sample has 14 keys, so this catches a field that was read but forgotten when
        // writing, as well as an extra one.
        QCOMPARE(back.keys().size(), 14);
        QCOMPARE(OpenStreetMapPlace::fromJson(back).value(), *read);
    }

    void placeRefusesWhatIsNotANumber_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // The error path names the spot inside the place object, so an element of a list carries
        // its index.
        QTest::addColumn<QString>("path");
        QTest::newRow("lat words") << u"lat"_s << QJsonValue(u"north"_s) << u"lat"_s;
        // Undefined is this table's sign for a key to be removed; the test slot handles it apart
        // from real values.
        QTest::newRow("lon missing") << u"lon"_s << QJsonValue(QJsonValue::Undefined) << u"lon"_s;
        QTest::newRow("lat null") << u"lat"_s << QJsonValue(QJsonValue::Null) << u"lat"_s;
        QTest::newRow("importance infinite text")
            << u"importance"_s << QJsonValue(u"inf"_s) << u"importance"_s;
        // The text "1" is a valid element, so reading gets past index 0 and stops at the boolean;
        // hence boundingbox[1].
        QTest::newRow("box element") << u"boundingbox"_s << QJsonValue(QJsonArray{u"1"_s, true})
                                     << u"boundingbox[1]"_s;
        QTest::newRow("box not a list") << u"boundingbox"_s << QJsonValue(u"1,2,3,4"_s) << u"boundingbox"_s;
        // Numbers may come as texts, but not the reverse: a text field does not accept a number.
        QTest::newRow("name a number") << u"name"_s << QJsonValue(5) << u"name"_s;
    }
    void placeRefusesWhatIsNotANumber() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, path);
        QJsonObject json = place();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const auto read = OpenStreetMapPlace::fromJson(json);
        QVERIFY(!read);
        // Only the path is compared, so a row may fail as missing or as a wrong type without the
        // table saying which.
        QCOMPARE(read.error().path(), path);
    }

    void responseWrapsTheList() {
        const QJsonObject wrapped{
            {u"info"_s, u"open_get"_s}, {u"data"_s, QJsonArray{place(), place()}}, {u"log"_s, u""_s}};
        const auto read = OpenStreetMapResponse::fromJson(wrapped);
        QVERIFY(read);
        QCOMPARE(read->data().size(), 2);
        QCOMPARE(OpenStreetMapResponse::fromJson(read->toJson()).value(), *read);
        QJsonObject broken = wrapped;
        // The first place is complete and the second has lat alone, so the error must carry index
        // 1.
        broken.insert(u"data"_s, QJsonArray{place(), QJsonObject{{u"lat"_s, 1}}});
        const auto bad = OpenStreetMapResponse::fromJson(broken);
        QVERIFY(!bad);
        // Only the start is compared: which of the many absent keys is reported first depends on
        // the order in which the record reads them.
        QVERIFY(bad.error().path().startsWith(u"data[1]"_s));
    }

    void addressForms_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("address");
        // The building stands on a line of its own; country, city, road and house number follow,
        // joined by commas in that fixed order and not in the order of the JSON keys.
        QTest::newRow("full") << QJsonObject{{u"address"_s, QJsonObject{{u"building"_s, u"Singer House"_s},
                                                                        {u"country"_s, u"Russia"_s},
                                                                        {u"city"_s, u"Saint Petersburg"_s},
                                                                        {u"road"_s, u"Nevsky Prospekt"_s},
                                                                        {u"house_number"_s, u"28"_s}}}}
                              << u"Singer House\nRussia, Saint Petersburg, Nevsky Prospekt, 28"_s;
        // The comma belongs to the part behind it and is written even when nothing precedes it, so
        // a lone road gives ", Baker Street". Tidying this up would change the expected text of
        // several rows.
        QTest::newRow("only a road keeps its separator")
            << QJsonObject{{u"address"_s, QJsonObject{{u"road"_s, u"Baker Street"_s}}}}
            << u", Baker Street"_s;
        // State and town also have places in the line, here between the country and its end:
        // Norway, Vestland, Voss.
        QTest::newRow("country state town")
            << QJsonObject{{u"address"_s, QJsonObject{{u"country"_s, u"Norway"_s},
                                                      {u"state"_s, u"Vestland"_s},
                                                      {u"town"_s, u"Voss"_s}}}}
            << u"Norway, Vestland, Voss"_s;
        // An answer without an address object is still read successfully and gives an empty
        // address; display_name does not step in for it.
        QTest::newRow("no address") << QJsonObject{{u"display_name"_s, u"Somewhere"_s}} << QString();
        QTest::newRow("the ocean's error answer")
            << QJsonObject{{u"error"_s, u"Unable to geocode"_s}} << QString();
        // The suburb leaves no trace, not even a separator: the single comma belongs to the city.
        QTest::newRow("unknown entries ignored")
            << QJsonObject{{u"address"_s, QJsonObject{{u"suburb"_s, u"Mitte"_s}, {u"city"_s, u"Berlin"_s}}}}
            << u", Berlin"_s;
        // The address is passed on unescaped, so whatever displays it decides whether it is
        // treated as plain text.
        QTest::newRow("markup stays text")
            << QJsonObject{{u"address"_s, QJsonObject{{u"road"_s, u"<b>x</b>"_s}}}} << u", <b>x</b>"_s;
    }
    void addressForms() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, address);
        const auto read = AddressModel::fromJson(answer);
        QVERIFY(read);
        QCOMPARE(read->getAddress(), address);
    }

    void addressRefusesWrongShapes_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("path");
        QTest::newRow("address a text") << QJsonObject{{u"address"_s, u"Berlin"_s}} << u"address"_s;
        // Nested keys are joined with a dot, so the path leads from the top of the answer down to
        // the wrong value.
        QTest::newRow("road a number")
            << QJsonObject{{u"address"_s, QJsonObject{{u"road"_s, 5}}}} << u"address.road"_s;
        // Even an empty list is refused: an optional key may be absent, but when present it must
        // have its type.
        QTest::newRow("display name a list")
            << QJsonObject{{u"display_name"_s, QJsonArray{}}} << u"display_name"_s;
    }
    void addressRefusesWrongShapes() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, path);
        const auto read = AddressModel::fromJson(answer);
        QVERIFY(!read);
        QCOMPARE(read.error().path(), path);
    }

    void markersSkipWhatHasNoPlaceOnEarth() {
        // Longitude comes first. "a" is ordinary, "no-point" has one number, "lat-out" has
        // latitude 91 and "lng-out" has longitude -180.5. "b" sits exactly on both lower limits,
        // -180 and -90, which still count as valid.
        const QJsonArray features{
            feature(u"a"_s, QJsonArray{30.3, 59.9}),   feature(u"no-point"_s, QJsonArray{30.3}),
            feature(u"lat-out"_s, QJsonArray{10, 91}), feature(u"lng-out"_s, QJsonArray{-180.5, 10}),
            feature(u"b"_s, QJsonArray{-180, -90}),
        };
        const QJsonObject answer{
            {u"log"_s, u""_s},
            {u"pages"_s, 1},
            {u"data"_s, QJsonObject{{u"type"_s, u"FeatureCollection"_s}, {u"features"_s, features}}}};
        // Reading must succeed with all five features, since the record does not judge places;
        // leaving some out is the work of markersOf.
        const auto read = MapMarkersRequest::fromJson(answer);
        QVERIFY2(read, qPrintable(read ? QString() : read.error().message()));
        const QList<MarkerModel> markers = markersOf(*read);
        // Three of the five are skipped without an error. Checking the ids by position afterwards
        // also shows that the remaining markers keep their order.
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers.at(0).uuid, u"a"_s);
        QCOMPARE(markers.at(0).geo, LatLng(59.9, 30.3));
        QCOMPARE(markers.at(0).img, u"https://m/a"_s);
        QCOMPARE(markers.at(1).uuid, u"b"_s);
    }
};

LORVANS_TEST_GUILESS_MAIN(PlacesTest)
#include "tst_places.moc"
