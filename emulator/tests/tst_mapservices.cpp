// The map tile server and the place search service, as the client reaches them at the emulator.
#include "apicall.h"
#include "database.h"
#include "testserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Search answers are arrays at the top level, so the raw body is parsed here. Anything that is not
// a JSON array comes back empty, which is why callers check the status first.
QJsonArray jsonArray(const Answer &answer) {
    return QJsonDocument::fromJson(answer.bytes()).array();
}

// JSON has one number type, so 4 and 4.0 both pass, while 4.5, a text or a missing key fails.
bool isInteger(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() == std::trunc(value.toDouble());
}

// toString() gives an empty text for anything but a string, and that does not parse. So "55.7"
// passes and the bare number 55.7 fails.
bool isDecimalText(const QJsonValue &value) {
    bool ok = false;
    value.toString().toDouble(&ok);
    return value.isString() && ok;
}

// What is wrong with a place record, by the keys and types clients read.
QStringList placeProblems(const QJsonObject &place, bool v2) {
    // Problems are collected by key rather than stopping at the first; an empty list means the
    // record is fine.
    QStringList problems;
    for (const char *key : {"place_id", "osm_id", "place_rank"}) {
        if (!isInteger(place.value(QString::fromLatin1(key))))
            problems << QString::fromLatin1(key);
    }
    for (const char *key : {"licence", "osm_type", "type", "addresstype", "name", "display_name"}) {
        if (!place.value(QString::fromLatin1(key)).isString())
            problems << QString::fromLatin1(key);
    }
    // The two formats name the same field differently: "category" in jsonv2, "class" in json. The
    // other name must be absent, so a record in the wrong format is caught.
    if (!place.value(v2 ? u"category"_s : u"class"_s).isString() ||
        place.contains(v2 ? u"class"_s : u"category"_s))
        problems << u"class/category"_s;
    for (const char *key : {"lat", "lon"}) {
        if (!isDecimalText(place.value(QString::fromLatin1(key))))
            problems << QString::fromLatin1(key);
    }
    if (!place.value(u"importance"_s).isDouble())
        problems << u"importance"_s;
    const QJsonArray box = place.value(u"boundingbox"_s).toArray();
    // A missing box reads as an empty array and fails on its size, before all_of could pass it for
    // having no elements.
    if (box.size() != 4 ||
        !std::all_of(box.begin(), box.end(), [](const QJsonValue &v) { return isDecimalText(v); }))
        problems << u"boundingbox"_s;
    return problems;
}

} // namespace

// The tests share one server on a seeded data directory and ask it for tiles, searches and reverse
// lookups over HTTP. Place records from both lookups go through placeProblems, so the key and type
// rules are kept in one place, while the data rows name the expected places. Two tests go beyond
// HTTP: one checks how replies are written by calling sendReply directly, and one reads the ways
// from the database to know which points to ask for.
class TstMapServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(seededDataDir());
        QVERIFY(m_server->start());
    }

    // Whole floats keep their fraction in the written reply; client texts never turn into numbers.
    void floatsAreWrittenAsFloats() {
        httplib::Response response;
        const QString lookalike = QChar(0xE000) + u"abcdef:1"_s;
        sendReply(response, Reply::ok({{u"whole"_s, floatNumber(4)},
                                       {u"negative"_s, floatNumber(-37.5)},
                                       {u"list"_s, QJsonArray{floatNumber(1e-7), floatNumber(0)}},
                                       {u"text"_s, lookalike}}));
        const QJsonObject back = QJsonDocument::fromJson(QByteArray::fromStdString(response.body)).object();
        // The raw text is searched because parsing would hide the difference: 4 and 4.0 become the
        // same double.
        QVERIFY2(response.body.find(R"("whole":4.0)") != std::string::npos, response.body.c_str());
        QVERIFY2(response.body.find(R"([1e-07,0.0])") != std::string::npos, response.body.c_str());
        QCOMPARE(back.value(u"negative"_s).toDouble(), -37.5);
        QCOMPARE(back.value(u"text"_s).toString(), lookalike);
    }

    void tileIsAPng() {
        const Answer tile = m_server->http().get("/14/9904/5121.png");
        QCOMPARE(tile.status, 200);
        QCOMPARE(tile.header("Content-Type"), std::string("image/png"));
        QVERIFY(tile.header("Cache-Control").find("max-age=") != std::string::npos);
        const QByteArray png = tile.bytes();
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
        // type, 8 + 4 + 4 = 16; the height is the next four bytes. PNG stores both big-endian.
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(256));
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(256));

        // A decoder that checks every chunk's checksum reads it, and sees a 256 x 256 picture.
        QTemporaryDir folder;
        QFile file(folder.filePath(u"tile.png"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        // Closing flushes the buffered bytes, so the decoder started next finds the whole file.
        file.close();
        QProcess ffmpeg;
        // The decoder writes bare pixels to its standard output, three bytes each and row by row,
        // so the offsets below can be computed. The test needs ffmpeg on the search path.
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-v"_s, u"error"_s, u"-err_detect"_s, u"crccheck+explode"_s, u"-i"_s, file.fileName(),
                      u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-"_s});
        // This is also false when ffmpeg could not be started, so a missing program fails here and
        // not at the exit code.
        QVERIFY(ffmpeg.waitForFinished(30000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        const QByteArray rgb = ffmpeg.readAllStandardOutput();
        QCOMPARE(rgb.size(), 256 * 256 * 3);
        QVERIFY2(ffmpeg.readAllStandardError().isEmpty(), "the decoder complained");
        // Mostly the light paper colour, with the dark label in the middle.
        QCOMPARE(rgb.mid(3 * (5 * 256 + 5), 3), QByteArray("\xf2\xef\xe9", 3));
        int dark = 0;
        // Only the red byte of each pixel is looked at. The cast matters where char is signed: the
        // paper's 0xf2 would otherwise be negative and count as dark.
        for (qsizetype i = 0; i < rgb.size(); i += 3)
            dark += quint8(rgb[i]) < 0x60;
        QVERIFY(dark > 200);
    }

    // The same address must give identical bytes and the neighbouring column different ones, so a
    // single fixed picture for all tiles would fail. Zoom 0 has just the one tile, 0/0.
    void tilesDifferAndRepeat() {
        const Http http = m_server->http();
        const QByteArray first = http.get("/10/619/320.png").bytes();
        QCOMPARE(http.get("/10/619/320.png").bytes(), first);
        QVERIFY(http.get("/10/620/320.png").bytes() != first);
        QVERIFY(http.get("/0/0/0.png").status == 200);
    }

    void tilesOutOfRange_data() {
        QTest::addColumn<QByteArray>("path");
        // Zoom 3 has 2^3 = 8 columns and rows, numbered 0 to 7, so 8 is the first number past the
        // edge.
        QTest::newRow("column past the edge") << "/3/8/0.png"_ba;
        QTest::newRow("row past the edge") << "/3/0/8.png"_ba;
        // Tile 0/0 lies inside the grid at any zoom, so only the zoom itself can be the reason for
        // the refusal.
        QTest::newRow("zoom 20") << "/20/0/0.png"_ba;
        QTest::newRow("negative") << "/3/-1/0.png"_ba;
        QTest::newRow("not numbers") << "/a/b/c.png"_ba;
    }

    void tilesOutOfRange() {
        QFETCH(QByteArray, path);
        QCOMPARE(m_server->http().get(path.toStdString()).status, 404);
    }

    void searchFindsPlaces_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstDisplayStart");
        QTest::newRow("city") << "q=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&format=json"_ba << u"Москва"_s
                              << u"Москва"_s;
        QTest::newRow("city in English")
            << "q=Moscow&format=json&accept-language=en"_ba << u"Moscow"_s << u"Moscow"_s;
        // The house has no name of its own. An empty QString equals a missing value here, but
        // placeProblems also wants "name" to be a string, so the key must be there and empty.
        QTest::newRow("street and number")
            << "q=Baker%20Street%20221B&format=json"_ba << QString() << u"221B, Baker Street"_s;
        QTest::newRow("without accents")
            << "q=champs%20elysees&format=jsonv2"_ba << u"Avenue des Champs-Élysées"_s
            << u"Avenue des Champs-Élysées, Paris"_s;
        QTest::newRow("building") << "q=%D0%BD%D0%B5%D0%B2%D1%81%D0%BA%D0%B8%D0%B9&format=json"_ba
                                  << u"Дом Зингера"_s << u"Дом Зингера, 28, Невский проспект"_s;
    }

    void searchFindsPlaces() {
        QFETCH(QByteArray, query);
        QFETCH(QString, firstName);
        QFETCH(QString, firstDisplayStart);
        const Answer answer = m_server->http().get("/search?" + query.toStdString());
        QCOMPARE(answer.status, 200);
        const QJsonArray places = jsonArray(answer);
        QVERIFY(!places.isEmpty());
        // The format is read from the query itself. The longer word is looked for, since "json" is
        // part of both.
        const bool v2 = query.contains("jsonv2");
        for (const auto &place : places)
            QCOMPARE(placeProblems(place.toObject(), v2), QStringList());
        const QJsonObject first = places.first().toObject();
        QCOMPARE(first.value(u"name"_s).toString(), firstName);
        // Only the start is compared, so the rest of the address may follow in any form.
        QVERIFY2(first.value(u"display_name"_s).toString().startsWith(firstDisplayStart),
                 qPrintable(first.value(u"display_name"_s).toString()));
    }

    void searchEdges_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count"); // -1: more than one
        QTest::newRow("nothing found") << "q=Atlantis&format=json"_ba << 200 << 0;
        QTest::newRow("ampersand in the text") << "q=Rock%20%26%20Roll&format=json"_ba << 200 << 0;
        QTest::newRow("empty text") << "q=&format=json"_ba << 200 << 0;
        // This row and the next send the same text with and without a limit; the second shows that
        // there was more than one place to cut.
        QTest::newRow("limit") << "q=Berlin&format=json&limit=1"_ba << 200 << 1;
        QTest::newRow("several") << "q=Berlin&format=json"_ba << 200 << -1;
        // The count is not used in this row: searchEdges returns after checking the error message.
        QTest::newRow("xml is not emulated") << "q=Berlin&format=xml"_ba << 400 << 0;
    }

    void searchEdges() {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(int, count);
        const Answer answer = m_server->http().get("/search?" + query.toStdString());
        QCOMPARE(answer.status, status);
        if (status != 200) {
            QVERIFY(answer.json.value(u"error"_s)[u"message"_s].isString());
            return;
        }
        const int found = int(jsonArray(answer).size());
        if (count < 0)
            QVERIFY(found > 1);
        else
            QCOMPARE(found, count);
    }

    void reverseNamesThePoint_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QJsonObject>("address"); // the entries expected among the answer's
        QTest::newRow("a house with a name")
            << "lat=59.9357&lon=30.3259&format=json"_ba
            << QJsonObject{{u"building"_s, u"Дом Зингера"_s},  {u"house_number"_s, u"28"_s},
                           {u"road"_s, u"Невский проспект"_s}, {u"city"_s, u"Санкт-Петербург"_s},
                           {u"country"_s, u"Россия"_s},        {u"country_code"_s, u"ru"_s}};
        QTest::newRow("near a street")
            << "lat=55.7625&lon=37.6080&format=jsonv2"_ba
            << QJsonObject{{u"road"_s, u"Тверская улица"_s}, {u"city"_s, u"Москва"_s}};
        QTest::newRow("in English") << "lat=51.5237629&lon=-0.1584743&format=json&accept-language=en"_ba
                                    << QJsonObject{{u"road"_s, u"Baker Street"_s},
                                                   {u"city"_s, u"London"_s},
                                                   {u"country"_s, u"United Kingdom"_s}};
        // The same point as "near a street", asked at city level; reverseNamesThePoint also checks
        // that the road is gone from the answer.
        QTest::newRow("city level") << "lat=55.7625&lon=37.6080&format=json&zoom=10"_ba
                                    << QJsonObject{{u"city"_s, u"Москва"_s}, {u"country"_s, u"Россия"_s}};
        QTest::newRow("a town") << "lat=56.42&lon=40.45&format=json&zoom=12"_ba
                                << QJsonObject{{u"town"_s, u"Суздаль"_s},
                                               {u"state"_s, u"Владимирская область"_s}};
    }

    void reverseNamesThePoint() {
        QFETCH(QByteArray, query);
        QFETCH(QJsonObject, address);
        const Answer answer = m_server->http().get("/reverse?" + query.toStdString());
        QCOMPARE(answer.status, 200);
        QCOMPARE(placeProblems(answer.json, query.contains("jsonv2")), QStringList());
        const QJsonObject got = answer.json.value(u"address"_s).toObject();
        // Only the expected entries are compared and others may be present. That is why the
        // missing road at zoom 10 needs its own check below.
        for (auto it = address.begin(); it != address.end(); ++it)
            QCOMPARE(got.value(it.key()), it.value());
        if (query.contains("zoom=10"))
            QVERIFY(!got.contains(u"road"_s));
    }

    void reverseEdges() {
        const Http http = m_server->http();
        // A valid point with nothing near it is no request error: the answer is 200 with an error
        // text, compared byte for byte. A missing latitude, or 100 where 90 is the most, gives
        // 400.
        const Answer sea = http.get("/reverse?lat=0&lon=0&format=json");
        QCOMPARE(sea.status, 200);
        QCOMPARE(sea.bytes(), R"({"error":"Unable to geocode"})"_ba);
        QCOMPARE(http.get("/reverse?lon=30&format=json").status, 400);
        QCOMPARE(http.get("/reverse?lat=100&lon=30&format=json").status, 400);
    }

    // Every demo way's place has a name, so the place picker and the edit form show an address.
    void demoPlacesHaveAddresses() {
        QList<QPair<double, double>> points;
        {
            // The block ends the query and then releases the lock, in reverse order of
            // declaration, before the requests below make the server work.
            Database &db = m_server->emulator().database();
            auto lock = db.lock();
            auto rows = db.prepare("SELECT geo_lat, geo_lng FROM ways");
            while (rows.next())
                points.append({rows.real(0), rows.real(1)});
        }
        // The exact count keeps the loop from passing with nothing checked if no ways were seeded.
        QCOMPARE(points.size(), 36);
        for (const auto &[lat, lng] : points) {
            // Fixed notation with seven decimals keeps coordinates near zero from being written
            // with an exponent.
            const Answer answer =
                m_server->http().get(u"/reverse?lat=%1&lon=%2&format=json"_s.arg(lat, 0, 'f', 7)
                                         .arg(lng, 0, 'f', 7)
                                         .toStdString());
            QVERIFY2(answer.json.contains(u"address"_s), answer.body.c_str());
        }
    }

private:
    // Held by pointer so that the data directory is prepared and the server built in initTestCase,
    // not when the test object is constructed.
    std::unique_ptr<TestServer> m_server;
};

static TestRegistration registerTest("mapservices", [] { return new TstMapServices; });

#include "tst_mapservices.moc"
