// The control surface: the request journal, scripted faults, test accounts and routing answers.
#include "testserver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointF>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Checks the emulator's control surface over real HTTP requests: a test sets up state through the
// "/__emulator/" paths, calls the ordinary API, then reads the answers or the journal. Most tests
// share one server that initTestCase starts. Before a test function or data row runs, init empties
// the fault list and the journal, so the tests can count entries from zero. Accounts are not
// reset, so what a test creates stays on the shared server. The tests for the switched-off surface
// and for scattering ways start servers of their own.
class TstControl : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. If the check fails, none of the test
    // functions run, so they can take a running server for granted.
    void initTestCase() { QVERIFY(m_server.start()); }

    // Qt Test calls this before each test function and again for each data row. It also clears
    // what a test left behind when a failed check ended it halfway, such as an unused fault that
    // would otherwise hit the next test's requests.
    void init() {
        m_server.http().del("/__emulator/faults");
        m_server.http().del("/__emulator/requests");
    }

    void offWithoutFlag_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("journal") << "GET"_ba
                                 << "/__emulator/requests"_ba;
        QTest::newRow("clear journal") << "DELETE"_ba
                                       << "/__emulator/requests"_ba;
        QTest::newRow("faults") << "POST"_ba
                                << "/__emulator/faults"_ba;
        QTest::newRow("users") << "POST"_ba
                               << "/__emulator/users"_ba;
        QTest::newRow("logs") << "GET"_ba
                              << "/__emulator/logs"_ba;
    }

    // The same requests that work on the shared server must look like unknown paths here. The
    // generic 404 body is compared byte for byte, so the answer does not reveal that a control
    // path exists.
    void offWithoutFlag() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // The second argument switches the control surface off; the shared server is built without
        // it and has the surface on.
        TestServer plain(QString(), false);
        QVERIFY(plain.start());
        const Http http = plain.http();
        const std::string target = path.toStdString();
        // Any method other than GET and POST is sent as DELETE, so a row with another method needs
        // a new branch. The POST body has the fields that creating a user takes, so the 404 cannot
        // be put down to an incomplete body.
        const Answer reply = method == "GET"    ? http.get(target)
                             : method == "POST" ? http.postRaw(target, R"({"username":"x","password":"y"})",
                                                               "application/json")
                                                : http.del(target);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.bytes(), R"({"detail":"Not found."})"_ba);
        // An ordinary path still answers, which shows that the 404 comes from the missing control
        // surface and not from a server that refuses everything.
        QCOMPARE(http.get("/api/way/all").status, 200);
    }

    // Sends three different requests and reads them back in the order sent. The media request
    // counts too, although its path lies outside the API.
    void journalRecordsRequests() {
        const Http http = m_server.http();
        http.get("/api/way/all?page=2&type=1", {{"X-Probe", "first"}, {"Authorization", "Token abc"}});
        http.postRaw("/api/logs/data/", R"({"level":"ERROR"})", "application/json",
                     {{"User-Agent", "probe/1"}});
        http.get("/media/none.webp");

        const QJsonArray all = http.get("/__emulator/requests").json.value(u"requests"_s).toArray();
        QCOMPARE(all.size(), 3); // the control requests themselves are not recorded
        const QJsonObject feed = all[0].toObject();
        QCOMPARE(feed.value(u"method"_s).toString(), u"GET"_s);
        QCOMPARE(feed.value(u"path"_s).toString(), u"/api/way/all"_s);
        QCOMPARE(feed.value(u"target"_s).toString(), u"/api/way/all?page=2&type=1"_s);
        // Query values are kept as text: page=2 comes back as the string "2", not as a number.
        QCOMPARE(feed.value(u"query"_s).toObject(), (QJsonObject{{u"page"_s, u"2"_s}, {u"type"_s, u"1"_s}}));
        // Header names are looked up in lower case although the request sent "X-Probe"; the values
        // keep their case.
        QCOMPARE(feed.value(u"headers"_s).toObject().value(u"x-probe"_s).toString(), u"first"_s);
        QCOMPARE(feed.value(u"headers"_s).toObject().value(u"authorization"_s).toString(), u"Token abc"_s);

        const QJsonObject log = all[1].toObject();
        QCOMPARE(log.value(u"method"_s).toString(), u"POST"_s);
        QCOMPARE(log.value(u"body"_s).toString(), uR"({"level":"ERROR"})"_s);
        // A JSON body is given twice: as the exact text under "body" and parsed under "json".
        QCOMPARE(log.value(u"json"_s).toObject().value(u"level"_s).toString(), u"ERROR"_s);
        QCOMPARE(log.value(u"headers"_s).toObject().value(u"content-type"_s).toString(),
                 u"application/json"_s);
        QCOMPARE(log.value(u"headers"_s).toObject().value(u"user-agent"_s).toString(), u"probe/1"_s);

        // Filters: by path prefix, and only what came after a sequence number.
        const QJsonArray api =
            http.get("/__emulator/requests?path_prefix=/api/").json.value(u"requests"_s).toArray();
        QCOMPARE(api.size(), 2);
        // JSON numbers are read as doubles, so the sequence number goes back to an integer before
        // it is put into the query. Otherwise std::to_string would write it with decimals.
        const auto firstSeq = qint64(feed.value(u"seq"_s).toDouble());
        const QJsonArray later = http.get("/__emulator/requests?since=" + std::to_string(firstSeq))
                                     .json.value(u"requests"_s)
                                     .toArray();
        // The bound is exclusive: asking since the first entry's number leaves out that entry and
        // returns the other two.
        QCOMPARE(later.size(), 2);
        QCOMPARE(later[0].toObject().value(u"path"_s).toString(), u"/api/logs/data/"_s);

        // The answer tells how many entries were removed. Getting 3 also shows that the filtered
        // reads above took nothing out of the journal.
        QCOMPARE(http.del("/__emulator/requests").json.value(u"cleared"_s).toInt(), 3);
        QCOMPARE(http.get("/__emulator/requests").json.value(u"requests"_s).toArray().size(), 0);
    }

    void binaryBodyIsKeptAsBase64() {
        const Http http = m_server.http();
        // The explicit length is needed because of the zero byte in the middle; without it the
        // string would end after the first byte. The byte 0xff cannot occur in UTF-8, so this body
        // cannot be kept as plain text.
        const std::string bytes("\xff\x00\xfe", 3);
        http.postRaw("/api/logs/data/", bytes, "application/octet-stream");
        const QJsonObject entry =
            http.get("/__emulator/requests").json.value(u"requests"_s).toArray()[0].toObject();
        QCOMPARE(entry.value(u"body_encoding"_s).toString(), u"base64"_s);
        QCOMPARE(QByteArray::fromBase64(entry.value(u"body"_s).toString().toLatin1()),
                 QByteArray::fromStdString(bytes));
    }

    // The next two matching requests fail; others and later ones are served as usual.
    void faultWithStatus() {
        const Http http = m_server.http();
        const Answer added = http.post(
            "/__emulator/faults", {{u"path_prefix"_s, u"/api/way/all"_s},
                                   {u"count"_s, 2},
                                   {u"status"_s, 502},
                                   {u"body"_s, QJsonObject{{u"log"_s, u"x"_s}, {u"info"_s, u"down"_s}}}});
        QCOMPARE(added.status, 200);
        const int id = added.json.value(u"id"_s).toInt();

        QCOMPARE(http.get("/api/way/get?id=unknown").status, 404); // another path takes no use of the fault
        for (int i = 0; i < 2; ++i) {
            const Answer reply = http.get("/api/way/all?page=1&type=-1");
            QCOMPARE(reply.status, 502);
            // The keys come back in alphabetical order, "info" before "log", although the fault
            // was given them the other way round. QJsonObject sorts its keys, and the comparison
            // is on bytes.
            QCOMPARE(reply.bytes(), R"({"info":"down","log":"x"})"_ba);
            QCOMPARE(reply.header("Content-Type"), std::string("application/json"));
        }
        QCOMPARE(http.get("/api/way/all?page=1&type=-1").status, 200);
        // A fault whose count has run out leaves the list; it does not stay there with a count of
        // zero.
        QCOMPARE(http.get("/__emulator/faults").json.value(u"faults"_s).toArray().size(), 0);

        const QJsonArray journal = http.get("/__emulator/requests").json.value(u"requests"_s).toArray();
        // The four entries are the 404, the two 502 answers and the final 200, so requests
        // answered by a fault are journaled like the others.
        QCOMPARE(journal.size(), 4);
        // QJsonValue() is null, while a missing key reads as undefined, and the two are not equal.
        // The entry must therefore carry "fault" with an explicit null when no fault was used.
        QCOMPARE(journal[0].toObject().value(u"fault"_s), QJsonValue());
        QCOMPARE(journal[1].toObject().value(u"fault"_s).toInt(), id);
        QCOMPARE(journal[3].toObject().value(u"fault"_s), QJsonValue());
    }

    // A string body is sent as it is, in UTF-8 and without JSON quotes, while an object body is
    // sent as JSON. The Cyrillic text would show a wrong encoding. With no path prefix given, the
    // fault matches this request as well.
    void faultWithTextBody() {
        const Http http = m_server.http();
        http.post("/__emulator/faults", {{u"status"_s, 400}, {u"body"_s, u"Плохой запрос"_s}});
        const Answer reply = http.get("/api/way/all");
        QCOMPARE(reply.status, 400);
        QCOMPARE(QString::fromStdString(reply.body), u"Плохой запрос"_s);
        QCOMPARE(reply.header("Content-Type"), std::string("text/plain; charset=utf-8"));
    }

    // The GET lies under the same prefix, so only the method keeps it from taking the fault. The
    // method is given in lower case and still matches POST.
    void faultForOneMethod() {
        const Http http = m_server.http();
        http.post("/__emulator/faults",
                  {{u"path_prefix"_s, u"/api/"_s}, {u"method"_s, u"post"_s}, {u"status"_s, 500}});
        QCOMPARE(http.get("/api/way/all").status, 200);
        QCOMPARE(http.post("/api/way/get", {{u"lorvan_uuid"_s, u"x"_s}}).status, 500);
    }

    void faultWithDelay() {
        const Http http = m_server.http();
        http.post("/__emulator/faults", {{u"path_prefix"_s, u"/api/way/all"_s}, {u"delay_ms"_s, 600}});
        QElapsedTimer timer;
        timer.start();
        const Answer slow = http.get("/api/way/all");
        // restart returns the time so far and begins again from zero, so the second request is
        // timed on its own.
        const qint64 slowMs = timer.restart();
        QCOMPARE(slow.status, 200); // a delay alone still answers normally
        QVERIFY2(slowMs >= 600, qPrintable(QString::number(slowMs)));
        QCOMPARE(http.get("/api/way/all").status, 200);
        QVERIFY2(timer.elapsed() < 600, "only the scripted request waits");
    }

    // A dropped connection shows up as an answer with status 0. The fault is used up after one
    // request, so a client that quietly sent the request again would get a 200 here and fail the
    // test.
    void faultDropsConnection() {
        const Http http = m_server.http();
        http.post("/__emulator/faults", {{u"path_prefix"_s, u"/api/way/all"_s}, {u"drop"_s, true}});
        const Answer dropped = http.get("/api/way/all");
        QVERIFY(!dropped.answered());
        QCOMPARE(dropped.status, 0);
        QCOMPARE(http.get("/api/way/all").status, 200);
        // Both requests are in the journal: the dropped one is recorded even though it got no
        // answer.
        QCOMPARE(http.get("/__emulator/requests?path_prefix=/api/way/all")
                     .json.value(u"requests"_s)
                     .toArray()
                     .size(),
                 2);
    }

    // Both faults match any path, so the order of adding decides: 501 first, then 502. Without a
    // count a fault serves one request, which is why the third gets 200. Listing the faults in
    // between uses up neither of them.
    void faultsAreUsedInOrder() {
        const Http http = m_server.http();
        http.post("/__emulator/faults", {{u"status"_s, 501}});
        http.post("/__emulator/faults", {{u"status"_s, 502}});
        QCOMPARE(http.get("/__emulator/faults").json.value(u"faults"_s).toArray().size(), 2);
        QCOMPARE(http.get("/api/way/all").status, 501);
        QCOMPARE(http.get("/api/way/all").status, 502);
        QCOMPARE(http.get("/api/way/all").status, 200);
    }

    // Each row breaks one rule. The first has a path prefix but no status, delay or drop, so it
    // would have no effect; the fractional count must be refused, not cut down to 1.
    void faultRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nothing to do") << R"({"path_prefix":"/api/"})"_ba;
        QTest::newRow("count zero") << R"({"status":500,"count":0})"_ba;
        QTest::newRow("status out of range") << R"({"status":42})"_ba;
        QTest::newRow("drop not a boolean") << R"({"drop":"yes"})"_ba;
        QTest::newRow("negative delay") << R"({"delay_ms":-1})"_ba;
        QTest::newRow("fractional count") << R"({"status":500,"count":1.5})"_ba;
        QTest::newRow("not an object") << R"([1,2])"_ba;
    }

    void faultRefused() {
        QFETCH(QByteArray, body);
        const Http http = m_server.http();
        const Answer reply = http.postRaw("/__emulator/faults", body.toStdString(), "application/json");
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.json.value(u"detail"_s).toString().isEmpty());
        // A refused fault must leave nothing in the list. Zero can be expected because init
        // emptied the list before this row.
        QCOMPARE(http.get("/__emulator/faults").json.value(u"faults"_s).toArray().size(), 0);
    }

    // The returned token works at once, without a sign-in. The account outlives this test, so
    // another test on the shared server cannot create "tester" again.
    void createsUsers() {
        const Http http = m_server.http();
        const Answer created =
            http.post("/__emulator/users",
                      {{u"username"_s, u"tester"_s}, {u"password"_s, u"pw-1"_s}, {u"verify_email"_s, false}});
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json.value(u"username"_s).toString(), u"tester"_s);
        const Answer feed = http.get("/api/way/all", Http::token(created.json.value(u"token"_s).toString()));
        // Compared as a JSON value because toBool would also give false for a missing key.
        QCOMPARE(feed.json.value(u"verify_email"_s), QJsonValue(false));
        // The password given works for a normal sign-in.
        QCOMPARE(
            http.post("/api/user/login", {{u"username"_s, u"tester"_s}, {u"password"_s, u"pw-1"_s}}).status,
            200);
        // The password differs from the first call, so the name alone makes the request a
        // duplicate.
        const Answer again =
            http.post("/__emulator/users", {{u"username"_s, u"tester"_s}, {u"password"_s, u"x"_s}});
        QCOMPARE(again.status, 400);
        QCOMPARE(again.bytes(), R"({"detail":"username_exist"})"_ba);
    }

    // Apart from the last row, each body has one missing or wrong field. Latitude 86 must be
    // refused although it is below the pole's 90, and the text "5" is not converted to a number.
    void scatterBadBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no count") << R"({"lat":55.75,"lng":37.62,"radius_km":3})"_ba;
        QTest::newRow("count 0") << R"({"count":0,"lat":55.75,"lng":37.62,"radius_km":3})"_ba;
        QTest::newRow("count not whole") << R"({"count":2.5,"lat":55.75,"lng":37.62,"radius_km":3})"_ba;
        QTest::newRow("count as text") << R"({"count":"5","lat":55.75,"lng":37.62,"radius_km":3})"_ba;
        QTest::newRow("latitude off the map") << R"({"count":5,"lat":86,"lng":37.62,"radius_km":3})"_ba;
        QTest::newRow("no radius") << R"({"count":5,"lat":55.75,"lng":37.62,"radius_km":0})"_ba;
        QTest::newRow("not an object") << "[1]"_ba;
    }

    void scatterBadBodies() {
        QFETCH(QByteArray, body);
        const Answer reply =
            m_server.http().postRaw("/__emulator/ways/scatter", body.toStdString(), "application/json");
        QCOMPARE(reply.status, 400);
    }

    // Ways moved onto a disc: the map there shows every one of them, the feed keeps its
    // ways, and the same call gives the same points.
    void scatterWaysOntoADisc() {
        // Scattering changes stored ways, so this test works on its own copy of the data. The
        // folder is declared before the server and is therefore destroyed after it, so the files
        // are not removed while the server object still exists.
        QTemporaryDir folder;
        QVERIFY(copySeededDataDir(folder.path()));
        TestServer server(folder.path());
        QVERIFY(server.start());
        const Http http = server.http();
        const int feedPages = http.get("/api/way/all?page=1&type=-1").json.value(u"pages"_s).toInt();
        const QJsonObject scatter{
            {u"count"_s, 30}, {u"lat"_s, 48.0}, {u"lng"_s, 10.0}, {u"radius_km"_s, 3.0}};
        const Answer moved = http.post("/__emulator/ways/scatter", scatter);
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.json.value(u"moved"_s).toInt(), 30);
        // Asks the map around the disc's centre and collects the coordinates in answer order. It
        // is a lambda because the same query runs again after the second scatter.
        auto points = [&] {
            const Answer map = http.post("/api/way/map/", {{u"lat"_s, 48.0},
                                                           {u"lng"_s, 10.0},
                                                           {u"zoom"_s, 12.0},
                                                           {u"user"_s, QJsonValue()},
                                                           {u"type"_s, -1}});
            QList<QPointF> out;
            for (const QJsonValue &f : map.json[u"data"_s][u"features"_s].toArray()) {
                const QJsonArray at = f[u"geometry"_s][u"coordinates"_s].toArray();
                // GeoJSON puts longitude first, so x is the longitude and y the latitude.
                out.append(QPointF(at[0].toDouble(), at[1].toDouble()));
            }
            return out;
        };
        const QList<QPointF> first = points();
        QCOMPARE(first.size(), 30); // nothing of the demo set lies in southern Germany
        QSet<QPair<double, double>> distinct;
        for (const QPointF &p : first) {
            const double northKm = (p.y() - 48.0) * 111.19;
            // A degree of latitude is about 111.19 km, but a degree of longitude shrinks with the
            // cosine of the latitude. At 48 degrees that is about 0.669, so 0.04 degrees east is
            // roughly 2.98 km and not 4.45.
            const double eastKm = (p.x() - 10.0) * 111.19 * std::cos(48.0 * M_PI / 180.0);
            // The extra 0.01 km over the 3 km radius leaves room for rounding and for treating the
            // small disc as flat.
            QVERIFY2(std::hypot(northKm, eastKm) <= 3.01,
                     qPrintable(QString::number(std::hypot(northKm, eastKm))));
            distinct.insert({p.x(), p.y()});
        }
        // Thirty features could still share positions; the set drops equal pairs, so 30 here means
        // that no two ways lie on the same point.
        QCOMPARE(distinct.size(), 30);
        QCOMPARE(http.get("/api/way/all?page=1&type=-1").json.value(u"pages"_s).toInt(), feedPages);
        QCOMPARE(http.post("/__emulator/ways/scatter", scatter).status, 200);
        // The lists are compared element by element, so the repeated call must give the same
        // points in the same order.
        QCOMPARE(points(), first);
    }

    void routing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unknown path") << "GET"_ba
                                      << "/api/nothing/here"_ba << 404 << R"({"detail":"Not found."})"_ba;
        // The journal test posts to this path with the slash and the request counts as an API
        // call; without the slash it is unknown and is not redirected.
        QTest::newRow("missing trailing slash")
            << "POST"_ba
            << "/api/logs/data"_ba << 404 << R"({"detail":"Not found."})"_ba;
        QTest::newRow("wrong method")
            << "GET"_ba
            << "/api/user/login"_ba << 405 << "{\"detail\":\"Method \\\"GET\\\" not allowed.\"}"_ba;
    }

    void routing() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        const Http http = m_server.http();
        // Any method other than GET goes out as a POST with an empty object, so a row with another
        // method would need its own branch.
        const Answer reply = method == "GET" ? http.get(path.toStdString())
                                             : http.postRaw(path.toStdString(), "{}", "application/json");
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.bytes(), answer);
    }

private:
    TestServer m_server;
};

// Runs during static initialization but registers only a function under the name "control". The
// test object, and the server it holds, is created when that function is called.
static TestRegistration registerTest("control", [] { return new TstControl; });

#include "tst_control.moc"
