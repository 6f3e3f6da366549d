// The markers of the map: the answer, its feature collection and each marker.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/MapMarkersRequest.h"

#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Reads a stored map answer through MapMarkersRequest and checks the markers in it, then repeats
// the read with one place of the JSON replaced or removed. The fixture is loaded once before the
// tests, and the slots derive their variants from it with withValue and a path such as
// data.features[0].geometry.coordinates. Good variants must still give a record, though perhaps
// one whose marker has no position; broken ones must be refused with the kind named in their row.
class TestMapMarkers : public QObject {
    Q_OBJECT

private:
    // Shared by the slots and assigned only in initTestCase, which Qt Test runs before the others.
    // The tests rely on it staying unchanged, since every altered answer starts from it.
    QJsonObject m_answer;

private slots:
    void initTestCase() { m_answer = fixture(QStringLiteral("map_markers.json")); }

    void readsMarkers() {
        const auto answer = MapMarkersRequest::fromJson(m_answer);
        // The condition keeps error() from being asked for when the read succeeded and there is no
        // error to take.
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        const QList<Feature> features = answer->data().features();
        QCOMPARE(features.size(), 2);

        QCOMPARE(features.at(0).id(), QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
        QCOMPARE(features.at(0).geometry().coordinates(), (QList<double>{37.6173, 55.7558}));
        // The coordinates arrive with longitude first, while LatLng takes latitude first.
        // [37.6173, 55.7558] therefore becomes LatLng(55.7558, 37.6173); coordinates() keeps the
        // received order and position() does the swap.
        QCOMPARE(features.at(0).geometry().position(), LatLng(55.7558, 37.6173));
        QCOMPARE(features.at(0).properties().poster().poster32(),
                 QStringLiteral("https://media.lorvans.test/posters/7c9e6679_32.webp"));

        // [30, 60] arrives without fractions and is still a place.
        QCOMPARE(features.at(1).id(), QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da"));
        QCOMPARE(features.at(1).geometry().position(), LatLng(60, 30));
    }

    void readsEmptyCollection() {
        const auto answer =
            MapMarkersRequest::fromJson(withValue(m_answer, QStringLiteral("data.features"), QJsonArray()));
        // The key must exist, but its list may be empty: a map area without markers is a normal
        // answer.
        QVERIFY(answer);
        QVERIFY(answer->data().features().isEmpty());
    }

    // The record keeps what the server sent; a marker without two coordinates has no place.
    void placesMarkerFromCoordinates_data() {
        QTest::addColumn<QByteArray>("coordinates");
        // An empty optional means that the answer is read successfully but position() has nothing
        // to return.
        QTest::addColumn<std::optional<LatLng>>("position");
        QTest::newRow("fractions") << QByteArray("[30.3, 59.9]") << std::optional(LatLng(59.9, 30.3));
        QTest::newRow("whole numbers") << QByteArray("[30, 60]") << std::optional(LatLng(60, 30));
        QTest::newRow("mixed") << QByteArray("[-73.9857, 40]") << std::optional(LatLng(40, -73.9857));
        // position() uses the first two numbers; a third one neither spoils the place nor changes
        // it.
        QTest::newRow("with altitude")
            << QByteArray("[30.3, 59.9, 12.5]") << std::optional(LatLng(59.9, 30.3));
        // Too few coordinates do not refuse the answer, so one marker without a place does not
        // cost the reader the other markers.
        QTest::newRow("one") << QByteArray("[30.3]") << std::optional<LatLng>();
        QTest::newRow("none") << QByteArray("[]") << std::optional<LatLng>();
    }

    void placesMarkerFromCoordinates() {
        QFETCH(QByteArray, coordinates);
        QFETCH(std::optional<LatLng>, position);
        // Only the first marker is altered; the second keeps its good coordinates, so a failed
        // read would point to the value from the row.
        const auto answer = MapMarkersRequest::fromJson(withValue(
            m_answer, QStringLiteral("data.features[0].geometry.coordinates"), parsedValue(coordinates)));
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->data().features().at(0).geometry().position(), position);
    }

    void ignoresInfo_data() {
        QTest::addColumn<QJsonValue>("info");
        // The type of info varies from row to row on purpose: a text, an object and no key at all
        // must read equally well.
        QTest::newRow("text") << QJsonValue("markers");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"zoom", 4}});
        QTest::newRow("absent") << removed;
    }

    void ignoresInfo() {
        QFETCH(QJsonValue, info);
        QVERIFY(MapMarkersRequest::fromJson(withValue(m_answer, QStringLiteral("info"), info)));
    }

    void refusesBrokenAnswer_data() {
        // Qt Test needs the columns before the first row, so this call has to stay ahead of the
        // addRefusedRow calls. A row names the path to change, the value to put there and the
        // error kind expected; removed takes the key out.
        addRefusedColumns();
        addRefusedRow("log", removed, Kind::Missing);
        addRefusedRow("pages", removed, Kind::Missing);
        addRefusedRow("pages", 1.5, Kind::NotInteger);
        addRefusedRow("data", QJsonArray(), Kind::WrongType);
        addRefusedRow("data.type", removed, Kind::Missing);
        addRefusedRow("data.features", removed, Kind::Missing);
        addRefusedRow("data.features", QJsonObject(), Kind::WrongType);
        // Breaking the second element shows that reading goes on past a good first one and checks
        // the list to its end.
        addRefusedRow("data.features[1]", "marker", Kind::WrongType);
        addRefusedRow("data.features[0].id", 5, Kind::WrongType);
        addRefusedRow("data.features[1].type", removed, Kind::Missing);
        addRefusedRow("data.features[0].geometry", removed, Kind::Missing);
        addRefusedRow("data.features[0].geometry.type", 1, Kind::WrongType);
        addRefusedRow("data.features[0].geometry.coordinates", removed, Kind::Missing);
        addRefusedRow("data.features[0].geometry.coordinates", "37.6 55.7", Kind::WrongType);
        // Coordinates must be JSON numbers. A decimal text is refused here, although the place
        // search record accepts such texts for its own numbers.
        addRefusedRow("data.features[0].geometry.coordinates[1]", "55.7558", Kind::WrongType);
        // A null element is there but is not a number, hence WrongType and not Missing.
        addRefusedRow("data.features[1].geometry.coordinates[0]", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.features[0].properties", removed, Kind::Missing);
        addRefusedRow("data.features[0].properties.poster", "p.webp", Kind::WrongType);
        addRefusedRow("data.features[1].properties.poster.poster_32", removed, Kind::Missing);
    }

    // Runs once per row above; the template argument selects the record that has to refuse the
    // altered answer.
    void refusesBrokenAnswer() { verifyRefused<MapMarkersRequest>(m_answer); }
};

LORVANS_TEST_GUILESS_MAIN(TestMapMarkers)
#include "tst_map_markers.moc"
