// The description both publishing forms edit: the place card's text, the geo and date texts,
// the common body's keys and values in their order, and the stored tags, good and damaged.

#include "TestMain.h"
#include "generated/S.h"
#include "pages/upload/WayDescription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Checks WayDescription as plain data: each test builds a fresh object, fills it through its
// setters and compares the text, the JSON body or the lists it gives back. Rows named "_data" feed
// the test of the same name, which runs once for each row. Tags, place, task and kept geo text
// come together in commonBody(), whose WayBody holds the values in a JSON object and their order
// in a separate key list. The tags also travel through storedTags() and readStoredTags(), where
// damaged input must leave no half-read state behind.
class WayDescriptionTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test. The English texts must be loaded because the
    // place card rows compare against an English sentence.
    void initTestCase() { S::load(u"en"_s); }

    void startsWithEightEmptyListsInOrder() {
        const WayDescription d;
        // This order is part of what is checked, not just the set of keys. The extra parentheses
        // keep the commas inside the braces from being split into separate macro arguments.
        QCOMPARE(WayDescription::tagKeys(),
                 (QStringList{u"sType"_s, u"resolution"_s, u"season"_s, u"framerate"_s, u"weather"_s,
                              u"height"_s, u"place"_s, u"timeOfDay"_s}));
        for (const QString &key : WayDescription::tagKeys())
            QVERIFY(d.tags(key).isEmpty());
        QVERIFY(!d.geo());
        QVERIFY(d.addressStr().isEmpty());
        QVERIFY(!d.dateRecord());
    }

    void unknownTagKeyIsIgnored() {
        WayDescription d;
        d.setTags(u"colour"_s, {u"red"_s});
        QVERIFY(d.tags(u"colour"_s).isEmpty());
        // Comparing with a fresh object also catches a list stored out of reach of tags(), as far
        // as equality looks at it.
        QCOMPARE(d, WayDescription());
    }

    void geoText_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("text");
        QTest::newRow("longitude first") << 59.93 << 30.31 << u"30.31 59.93"_s;
        QTest::newRow("whole numbers keep .0") << 60.0 << 30.0 << u"30.0 60.0"_s;
        QTest::newRow("zero") << 0.0 << 0.0 << u"0.0 0.0"_s;
        QTest::newRow("negative") << -34.6037 << -58.3816 << u"-58.3816 -34.6037"_s;
        QTest::newRow("all digits kept")
            << 55.752913456789 << 37.617698765432 << u"37.617698765432 55.752913456789"_s;
        QTest::newRow("shortest, not rounded to 6") << 55.7529123 << 37.1 << u"37.1 55.7529123"_s;
        // Default number formatting would turn these into 1e-05 and -1e-07, so the text has to be
        // written out in plain decimals.
        QTest::newRow("tiny: no exponent") << 0.00001 << -1e-7 << u"-0.0000001 0.00001"_s;
        // The double nearest to 0.1 + 0.2 is not the one nearest to 0.3, so 17 significant digits
        // are needed to tell them apart.
        QTest::newRow("sum that is no short decimal") << 0.1 + 0.2 << 1.0 << u"1.0 0.30000000000000004"_s;
    }
    void geoText() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, text);
        QCOMPARE(WayDescription::geoText(LatLng(latitude, longitude)), text);
        // Each number reads back as the same double.
        const QStringList parts = text.split(u' ');
        QCOMPARE(parts.size(), 2);
        // The first part is the longitude although LatLng takes the latitude first; swapping them
        // would move the point without any error.
        QCOMPARE(parts[0].toDouble(), longitude);
        QCOMPARE(parts[1].toDouble(), latitude);
    }

    void dateText_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        // A QDateTime built without a time zone is in local time. The 7 milliseconds must be
        // padded to .007, since .7 would mean 700.
        QTest::newRow("local, with milliseconds")
            << QDateTime(QDate(2024, 5, 17), QTime(14, 30, 12, 7)) << u"2024-05-17 14:30:12.007"_s;
        QTest::newRow("padded") << QDateTime(QDate(987, 1, 2), QTime(3, 4, 5))
                                << u"0987-01-02 03:04:05.000"_s;
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0))
                                  << u"2026-12-31 00:00:00.000"_s;
        // The expected text is the local time we started from, so the row holds in whatever time
        // zone the test machine uses.
        const QDateTime local(QDate(2025, 3, 1), QTime(9, 15, 0, 250));
        QTest::newRow("a UTC time is written local") << local.toUTC() << u"2025-03-01 09:15:00.250"_s;
    }
    void dateText() {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(WayDescription::dateText(when), text);
    }

    void placeCardText_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<bool>("hasPoint");
        QTest::addColumn<QString>("text");
        QTest::newRow("no address") << QString() << false << u"Mostly on the map there is no marker"_s;
        // The address decides: a point alone still gives the "no marker" sentence.
        QTest::newRow("point without address")
            << QString() << true << u"Mostly on the map there is no marker"_s;
        // The card puts latitude first with a comma, the reverse of geoText(), and keeps a space
        // before the line break.
        QTest::newRow("address and point") << u"Nevsky 1"_s << true << u"59.93, 30.31 \nNevsky 1"_s;
        QTest::newRow("address without point") << u"Nevsky 1"_s << false << u"Nevsky 1"_s;
    }
    void placeCardText() {
        QFETCH(QString, street);
        QFETCH(bool, hasPoint);
        QFETCH(QString, text);
        WayDescription d;
        // The explicit optional type is needed because LatLng and std::nullopt have no common type
        // for the conditional operator.
        d.setPlace(street, hasPoint ? std::optional<LatLng>(LatLng(59.93, 30.31)) : std::nullopt);
        QCOMPARE(d.placeCardText(), text);
    }

    void commonBodyKeysInOrder() {
        WayDescription d;
        d.setTags(u"sType"_s, {u"Video"_s});
        d.setTags(u"framerate"_s, {u"60"_s});
        d.setTags(u"weather"_s, {u"Snow"_s, u"Fog of my own"_s});
        d.setPlace(u"Nevsky 1"_s, LatLng(59.93, 30.31));
        d.setTask(u"No stops"_s);
        const WayBody body = d.commonBody();
        // The body renames two tag keys: sType goes out as "type" and framerate as "fps".
        // QJsonObject does not keep insertion order, so the order is checked on keyOrder.
        const QStringList order{u"type"_s,       u"geo"_s,     u"street"_s, u"season"_s,    u"fps"_s,
                                u"resolution"_s, u"weather"_s, u"height"_s, u"timeOfDay"_s, u"place"_s,
                                u"task"_s,       u"extra"_s,   u"comment"_s};
        QCOMPARE(body.keyOrder, order);
        // With the 13 keys in keyOrder, an equal count shows that the object holds no extra key
        // missing from the order, and the reverse.
        QCOMPARE(body.object.keys().size(), order.size());
        QCOMPARE(body.object.value(u"type"_s), QJsonValue(QJsonArray{u"Video"_s}));
        QCOMPARE(body.object.value(u"fps"_s), QJsonValue(QJsonArray{u"60"_s}));
        QCOMPARE(body.object.value(u"weather"_s), QJsonValue(QJsonArray{u"Snow"_s, u"Fog of my own"_s}));
        // A tag list left alone is sent as an empty array, while unset extra and comment below are
        // sent as null.
        QCOMPARE(body.object.value(u"season"_s), QJsonValue(QJsonArray{}));
        QCOMPARE(body.object.value(u"geo"_s), QJsonValue(u"30.31 59.93"_s));
        QCOMPARE(body.object.value(u"street"_s), QJsonValue(u"Nevsky 1"_s));
        QCOMPARE(body.object.value(u"task"_s), QJsonValue(u"No stops"_s));
        // isNull() is false for an undefined value, so this also requires the key to be present.
        QVERIFY(body.object.value(u"extra"_s).isNull());
        QVERIFY(body.object.value(u"comment"_s).isNull());
    }

    void bodyGeo_data() {
        QTest::addColumn<bool>("hasPoint");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QJsonValue>("geo");
        QTest::newRow("nothing: null") << false << QString() << QJsonValue(QJsonValue::Null);
        QTest::newRow("point") << true << QString() << QJsonValue(u"30.31 59.93"_s);
        // The two spaces must survive: kept text goes out as it was given, without being parsed or
        // reformatted.
        QTest::newRow("kept text when no point")
            << false << u"POINT (30.31  59.93)"_s << QJsonValue(u"POINT (30.31  59.93)"_s);
        QTest::newRow("a point wins over kept text") << true << u"junk"_s << QJsonValue(u"30.31 59.93"_s);
    }
    void bodyGeo() {
        QFETCH(bool, hasPoint);
        QFETCH(QString, kept);
        QFETCH(QJsonValue, geo);
        WayDescription d;
        // A null QString in the row means that no kept text is set at all.
        if (!kept.isNull())
            d.setKeptGeoText(kept);
        if (hasPoint)
            d.setPlace(u"Nevsky 1"_s, LatLng(59.93, 30.31));
        // Set again because setPlace() drops kept text. Without this second call the "point wins"
        // row would never have both at once and would prove nothing about which comes first.
        if (!kept.isNull())
            d.setKeptGeoText(kept);
        QCOMPARE(d.commonBody().object.value(u"geo"_s), geo);
    }

    void pickingAPlaceDropsTheKeptText() {
        WayDescription d;
        d.setKeptGeoText(u"POINT (1  2)"_s);
        d.setPlace(u"Picked without a point"_s, std::nullopt);
        QVERIFY(!d.keptGeoText());
        QVERIFY(d.commonBody().object.value(u"geo"_s).isNull());
    }

    void dateRecordValue() {
        WayDescription d;
        QVERIFY(d.dateRecordValue().isNull());
        d.setDateRecord(QDateTime(QDate(2024, 5, 17), QTime(14, 30, 12)));
        QCOMPARE(d.dateRecordValue(), QJsonValue(u"2024-05-17 14:30:12.000"_s));
        // An invalid QDateTime clears the date, so the value returns to null instead of becoming
        // an empty text.
        d.setDateRecord(QDateTime());
        QVERIFY(d.dateRecordValue().isNull());
    }

    void bodyAppendAndPrepend() {
        WayBody body = WayDescription().commonBody();
        body.prepend(u"way_uuid"_s, u"W"_s);
        body.append(u"date_record"_s, QJsonValue::Null);
        body.append(u"uuid"_s, u"W"_s);
        QCOMPARE(body.keyOrder.first(), u"way_uuid"_s);
        QCOMPARE(body.keyOrder.mid(body.keyOrder.size() - 2), (QStringList{u"date_record"_s, u"uuid"_s}));
        // 13 common keys plus the three added here.
        QCOMPARE(body.keyOrder.size(), 16);
        // A key given again moves, never doubles.
        body.append(u"way_uuid"_s, u"X"_s);
        QCOMPARE(body.keyOrder.count(u"way_uuid"_s), 1);
        QCOMPARE(body.keyOrder.last(), u"way_uuid"_s);
        QCOMPARE(body.object.value(u"way_uuid"_s), QJsonValue(u"X"_s));
    }

    void storedTagsRoundTrip() {
        WayDescription d;
        d.setTags(u"sType"_s, {u"Video"_s});
        // Cyrillic letters and inner quotes check that encoding and escaping survive the round
        // trip.
        d.setTags(u"place"_s, {u"Город"_s, u"my \"own\" place"_s});
        WayDescription back;
        QVERIFY(back.readStoredTags(d.storedTags()));
        for (const QString &key : WayDescription::tagKeys())
            QCOMPARE(back.tags(key), d.tags(key));
    }

    void readStoredTags_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("sType");
        QTest::addColumn<QStringList>("weather");
        QTest::addColumn<QStringList>("height");
        // The three lists are the state expected after reading into an object that starts with
        // weather "Old" and height "160". Here weather is replaced, and height stays because the
        // JSON does not name it.
        QTest::newRow("two keys") << QByteArray("{\"sType\":[\"Video\"],\"weather\":[\"Snow\",\"Rain\"]}")
                                  << true << QStringList{u"Video"_s} << QStringList{u"Snow"_s, u"Rain"_s}
                                  << QStringList{u"160"_s};
        // The number inside "colour" would spoil a known key, but values under unknown keys are
        // not judged.
        QTest::newRow("unknown keys ignored")
            << QByteArray("{\"colour\":[1],\"sType\":[\"Video\"],\"__proto__\":{}}") << true
            << QStringList{u"Video"_s} << QStringList{u"Old"_s} << QStringList{u"160"_s};
        // Valid JSON that names no key, so it is accepted and changes nothing, unlike the zero
        // bytes in the "empty" row, which are refused.
        QTest::newRow("empty object")
            << "{}"_ba << true << QStringList{} << QStringList{u"Old"_s} << QStringList{u"160"_s};
        // The sound sType list must not be kept either: one bad element refuses the whole entry.
        QTest::newRow("a number in a list") << QByteArray("{\"sType\":[\"Video\"],\"weather\":[\"Snow\",3]}")
                                            << false << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a text, not a list") << QByteArray("{\"sType\":\"Video\"}") << false << QStringList{}
                                            << QStringList{} << QStringList{};
        QTest::newRow("null value") << QByteArray("{\"sType\":null,\"weather\":[\"Snow\"]}") << false
                                    << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("nested list") << QByteArray("{\"weather\":[[\"Snow\"]]}") << false << QStringList{}
                                     << QStringList{} << QStringList{};
        QTest::newRow("an array") << QByteArray("[[\"Video\"]]") << false << QStringList{} << QStringList{}
                                  << QStringList{};
        QTest::newRow("a text") << QByteArray("\"sType\"") << false << QStringList{} << QStringList{}
                                << QStringList{};
        QTest::newRow("cut short") << QByteArray("{\"sType\":[\"Vid") << false << QStringList{}
                                   << QStringList{} << QStringList{};
        QTest::newRow("empty") << QByteArray() << false << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("not JSON") << "tags"_ba << false << QStringList{} << QStringList{} << QStringList{};
    }
    void readStoredTags() {
        QFETCH(QByteArray, json);
        QFETCH(bool, taken);
        QFETCH(QStringList, sType);
        QFETCH(QStringList, weather);
        QFETCH(QStringList, height);
        WayDescription d;
        // A damaged entry empties every list; a good one replaces only the keys it holds.
        d.setTags(u"height"_s, {u"160"_s});
        d.setTags(u"weather"_s, {u"Old"_s});
        // For a refused entry the earlier "Old" and "160" must be gone too, so a false result
        // means emptied, not unchanged.
        QCOMPARE(d.readStoredTags(json), taken);
        QCOMPARE(d.tags(u"sType"_s), sType);
        QCOMPARE(d.tags(u"weather"_s), weather);
        QCOMPARE(d.tags(u"height"_s), height);
        QVERIFY(d.tags(u"colour"_s).isEmpty());
    }
};

LORVANS_TEST_GUILESS_MAIN(WayDescriptionTest)
#include "tst_waydescription.moc"
