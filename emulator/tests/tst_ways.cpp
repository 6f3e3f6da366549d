// The feed and the way page over the demo set, checked against the rules the client reads them by.
#include "database.h"
#include "demoseed.h"
#include "testserver.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// QJsonValue calls every number a double, so wholeness is tested by a round trip through qint64:
// 5.0 comes back as 5 and passes, 1.5 comes back as 1 and fails. A text such as "5" fails at
// isDouble, and so does a missing key.
bool isInteger(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
}

// What is wrong with a tag, if anything; kind -1 takes any kind.
void checkTag(QStringList &problems, const QString &where, const QJsonValue &value, int kind) {
    // For a value that isn't an object this gives an empty object, so the lookups below are
    // harmless and isObject settles the matter.
    const QJsonObject tag = value.toObject();
    if (!value.isObject() || !tag.value(u"name"_s).isString() || !isInteger(tag.value(u"type"_s)))
        problems << where + u": not a tag"_s;
    else if (kind >= 0 && tag.value(u"type"_s).toInt() != kind)
        problems << where + u": tag of kind "_s + QString::number(tag.value(u"type"_s).toInt());
}

// Leaving the key out is allowed, but a key that is present with null is not: contains is true for
// it, and checkTag then reports that it is not a tag.
void checkOptionalTag(QStringList &problems, const QJsonObject &record, const QString &key, int kind) {
    if (record.contains(key))
        checkTag(problems, key, record.value(key), kind);
}

void checkOptionalText(QStringList &problems, const QJsonObject &record, const QString &key) {
    // As with tags, null under a present key counts as a problem; the server has to omit a text it
    // doesn't have.
    if (record.contains(key) && !record.value(key).isString())
        problems << key + u" is not a text"_s;
}

// A tile (the short record of a list).
QStringList tileProblems(const QJsonObject &tile, const QString &origin) {
    // Problems are gathered rather than stopping at the first, so one failed run shows everything
    // wrong with the record. An empty list means the record is good.
    QStringList problems;
    for (const char *key : {"uuid", "street"}) {
        if (!tile.value(QString::fromLatin1(key)).isString())
            problems << QString::fromLatin1(key) + u" missing"_s;
    }
    // Each of these keys takes tags of one kind only, so a framerate tag that ends up under height
    // is caught even though it is a well-formed tag.
    checkOptionalTag(problems, tile, u"typeContent"_s, 0);
    checkOptionalTag(problems, tile, u"framerate"_s, 5);
    checkOptionalTag(problems, tile, u"height"_s, 7);
    checkOptionalTag(problems, tile, u"resolution"_s, 8);
    checkOptionalText(problems, tile, u"time"_s);
    // A missing key reads as Undefined, which is neither a boolean nor a number, so this check and
    // the next also require the keys to be there.
    if (!tile.value(u"is_purchased"_s).isBool())
        problems << u"is_purchased is not a boolean"_s;
    if (!isInteger(tile.value(u"paymentStatus"_s)))
        problems << u"paymentStatus is not an integer"_s;
    // A tile may have no poster, but a poster must have both sizes: a missing one reads as an
    // empty text, which doesn't start with the origin. The addresses have to be absolute and point
    // at this very server.
    if (tile.contains(u"poster"_s)) {
        const QJsonObject poster = tile.value(u"poster"_s).toObject();
        for (const char *key : {"poster_500", "poster_32"}) {
            if (!poster.value(QString::fromLatin1(key)).toString().startsWith(origin + u"/media/"_s))
                problems << QString::fromLatin1(key) + u" is not a media address"_s;
        }
    }
    return problems;
}

// The way page answer with its full record.
QStringList pageProblems(const QJsonObject &page, const QString &origin) {
    // Checks the envelope around the way first (log, flags, cart count, viewer), then the way
    // itself under data. As with tiles, the problems are collected and an empty list is a pass.
    QStringList problems;
    for (const char *key : {"log", "info"}) {
        if (!page.value(QString::fromLatin1(key)).isString())
            problems << QString::fromLatin1(key) + u" missing"_s;
    }
    for (const char *key : {"bAppend", "auth", "staff", "check_cartItem"}) {
        if (!page.value(QString::fromLatin1(key)).isBool())
            problems << QString::fromLatin1(key) + u" is not a boolean"_s;
    }
    if (!isInteger(page.value(u"count_cart_items"_s)))
        problems << u"count_cart_items is not an integer"_s;
    // This user is the viewer and may be absent; the one inside data is the author and is
    // required.
    if (page.contains(u"user"_s)) {
        const QJsonObject viewer = page.value(u"user"_s).toObject();
        checkOptionalText(problems, viewer, u"name"_s);
        checkOptionalText(problems, viewer, u"country"_s);
    }

    // If data is missing or isn't an object, way is empty and the checks of required keys below
    // report it.
    const QJsonObject way = page.value(u"data"_s).toObject();
    if (!way.value(u"uuid"_s).isString())
        problems << u"data.uuid missing"_s;
    const QJsonObject author = way.value(u"user"_s).toObject();
    if (!author.value(u"id"_s).isString() || !author.value(u"name"_s).isString())
        problems << u"data.user is not an author"_s;
    if (!way.value(u"tags"_s).isArray())
        problems << u"data.tags missing"_s;
    const QJsonArray tags = way.value(u"tags"_s).toArray();
    // The list mixes tags of different kinds, so only their shape is checked. The index goes into
    // the message, as in "tags[2]: not a tag".
    for (qsizetype i = 0; i < tags.size(); ++i)
        checkTag(problems, u"tags[%1]"_s.arg(i), tags[i], -1);
    checkOptionalTag(problems, way, u"typeContent"_s, 0);
    checkOptionalTag(problems, way, u"framerate"_s, 5);
    checkOptionalTag(problems, way, u"height"_s, 7);
    for (const char *key : {"street", "time", "task", "extra", "comment", "price_rub", "price_usd"})
        checkOptionalText(problems, way, QString::fromLatin1(key));
    // The patterns are static so that they are built once and not for each page. This one wants
    // whole seconds and a closing Z: a fraction of a second or an offset such as +03:00 fails. A
    // value that isn't a text reads as empty and fails too.
    static const QRegularExpression date(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s);
    if (way.contains(u"date_record"_s) && !date.match(way.value(u"date_record"_s).toString()).hasMatch())
        problems << u"date_record has another form"_s;
    // Sign and decimals are optional, but the spacing is fixed: "POINT (37.62 55.75)" fits, while
    // a comma between the numbers or no space before the bracket doesn't.
    static const QRegularExpression point(u"^POINT \\((-?\\d+(\\.\\d+)?) (-?\\d+(\\.\\d+)?)\\)$"_s);
    if (way.contains(u"geo"_s) && !point.match(way.value(u"geo"_s).toString()).hasMatch())
        problems << u"geo has another form"_s;
    // Exactly two decimals are wanted: 150.00 fits, 150 and 150.5 don't. A price sent as a number
    // is reported twice, here and by the text check above.
    static const QRegularExpression price(u"^\\d+\\.\\d\\d$"_s);
    for (const char *key : {"price_rub", "price_usd"}) {
        if (way.contains(QString::fromLatin1(key)) &&
            !price.match(way.value(QString::fromLatin1(key)).toString()).hasMatch())
            problems << QString::fromLatin1(key) + u" is not an amount"_s;
    }
    if (!isInteger(way.value(u"paymentStatus"_s)) || !way.value(u"is_purchased"_s).isBool())
        problems << u"sale state missing"_s;
    if (way.contains(u"preview"_s)) {
        const QJsonObject preview = way.value(u"preview"_s).toObject();
        for (const char *key : {"uuid", "dt", "format", "local_link"}) {
            if (!preview.value(QString::fromLatin1(key)).isString())
                problems << u"preview."_s + QString::fromLatin1(key) + u" missing"_s;
        }
        // The preview's user is a number, unlike the author's id above, which must be a text. Its
        // size may be any number.
        if (!preview.value(u"size"_s).isDouble() || !isInteger(preview.value(u"user"_s)))
            problems << u"preview size or user missing"_s;
        if (!preview.value(u"file"_s).toString().startsWith(origin + u"/media/previews/"_s))
            problems << u"preview.file is not a media address"_s;
    }
    if (way.contains(u"raw"_s)) {
        // An empty list passes here. Whether raw files should be shown at all depends on the
        // viewer, and viewerState checks that.
        for (const auto &value : way.value(u"raw"_s).toArray()) {
            const QJsonObject raw = value.toObject();
            if (!raw.value(u"uuid"_s).isString() || !raw.value(u"size"_s).isDouble())
                problems << u"raw file without uuid or size"_s;
            checkOptionalText(problems, raw, u"info"_s);
            checkOptionalText(problems, raw, u"local_link"_s);
        }
    }
    return problems;
}

// Gives the first column of the first row, or an empty string when nothing matches, so the caller
// must check for that. The lock is declared before the statement and is therefore released after
// the statement is destroyed.
QString uuidWhere(Database &db, const char *sql) {
    auto lock = db.lock();
    auto row = db.prepare(sql);
    return row.next() ? row.text(0) : QString();
}

} // namespace

// Runs one emulator over the seeded demo set and reads it through HTTP, as demo with the token
// from initTestCase or anonymously with an empty token. Most of the tests go through allTiles,
// which walks the feed page by page, and wayPage, which asks for one way. The database is read
// directly only to find a way with a certain history.
class TstWays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The server is created here and not with the test object, so the seeded directory is
        // asked for only when this test runs.
        m_server = std::make_unique<TestServer>(seededDataDir());
        QVERIFY(m_server->start());
        m_demo = m_server->http()
                     .post("/api/user/login", {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}})
                     .json.value(u"auth_token"_s)
                     .toString();
        // A failed login leaves the token empty, and the helpers send an empty token as no token
        // at all. Stopping here keeps the signed-in tests from silently running as anonymous ones.
        QVERIFY(!m_demo.isEmpty());
    }

    void feedPages() {
        QSet<QString> seen;
        // Three pages of 12 tiles make 36. The uuids go into a set, so a way repeated on two pages
        // would leave fewer than DemoSeed::kWays.
        for (int page = 1; page <= 3; ++page) {
            const Answer reply =
                m_server->http().get("/api/way/all?page=" + std::to_string(page) + "&type=-1");
            QCOMPARE(reply.status, 200);
            // Comparing with a QJsonValue checks the type too: a page count sent as the text "3"
            // would fail.
            QCOMPARE(reply.json.value(u"pages"_s), QJsonValue(3));
            QCOMPARE(reply.json.value(u"log"_s), QJsonValue(u""_s));
            const QJsonArray tiles = reply.json.value(u"data"_s).toArray();
            QCOMPARE(tiles.size(), 12);
            for (const auto &tile : tiles)
                seen.insert(tile.toObject().value(u"uuid"_s).toString());
        }
        QCOMPARE(int(seen.size()), DemoSeed::kWays);
        // Past the last page: nothing more, and the same page count.
        const Answer beyond = m_server->http().get("/api/way/all?page=4&type=-1");
        QCOMPARE(beyond.status, 200);
        QCOMPARE(beyond.json.value(u"data"_s).toArray().size(), 0);
        QCOMPARE(beyond.json.value(u"pages"_s), QJsonValue(3));
    }

    void feedFilters_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("preview only") << 0;
        QTest::newRow("on sale") << 1;
    }

    void feedFilters() {
        QFETCH(int, type);
        const QList<QJsonObject> tiles = allTiles(type, m_demo);
        // Without this an empty answer would pass the loop below unchecked.
        QVERIFY(!tiles.isEmpty());
        for (const QJsonObject &tile : tiles)
            QCOMPARE(tile.value(u"paymentStatus"_s).toInt() == 1, type == 1);
        // The two filters split the whole feed between them.
        const int other = int(allTiles(1 - type, m_demo).size());
        QCOMPARE(int(tiles.size()) + other, DemoSeed::kWays);
    }

    void feedRejectsBadQuery_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("page zero") << "page=0&type=-1"_ba;
        QTest::newRow("page not a number") << "page=abc&type=-1"_ba;
        QTest::newRow("unknown type") << "page=1&type=2"_ba;
        QTest::newRow("type not a number") << "page=1&type=all"_ba;
    }

    void feedRejectsBadQuery() {
        QFETCH(QByteArray, query);
        // The query goes out as written in the row, without building it from numbers, since some
        // rows hold values that are not numbers.
        const Answer reply = m_server->http().get("/api/way/all?" + query.toStdString());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json.value(u"info"_s).toString(), u"data_not_correct"_s);
        QVERIFY(reply.json.value(u"log"_s).isString());
    }

    void tilesHaveTheShortRecordShape() {
        const QList<QJsonObject> tiles = allTiles(-1, QString());
        // The count comes first, because an empty feed would otherwise pass the loop without one
        // tile having been looked at.
        QCOMPARE(int(tiles.size()), DemoSeed::kWays);
        for (const QJsonObject &tile : tiles) {
            const QStringList problems = tileProblems(tile, m_server->emulator().origin());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
        }
    }

    void wayPagesHaveTheFullRecordShape() {
        // Asks for the page of each way in the feed, one request per tile, so a fault in a single
        // seeded record is found. The uuid in the failure message tells which one.
        for (const QJsonObject &tile : allTiles(-1, QString())) {
            const QString uuid = tile.value(u"uuid"_s).toString();
            const Answer reply = wayPage(uuid, QString());
            QCOMPARE(reply.status, 200);
            const QStringList problems = pageProblems(reply.json, m_server->emulator().origin());
            QVERIFY2(problems.isEmpty(), qPrintable(uuid + u": "_s + problems.join(u"; "_s)));
            const QJsonObject way = reply.json.value(u"data"_s).toObject();
            QCOMPARE(way.value(u"uuid"_s).toString(), uuid);
            // The tile and the page tell the same way.
            QCOMPARE(way.value(u"street"_s), tile.value(u"street"_s));
            QCOMPARE(way.value(u"paymentStatus"_s), tile.value(u"paymentStatus"_s));
            // These are JSON values, so a way without a content type passes when tile and page
            // both leave it out, and fails when only one does.
            QCOMPARE(way.value(u"typeContent"_s), tile.value(u"typeContent"_s));
            // An anonymous viewer: nobody signed in, nothing private.
            QCOMPARE(reply.json.value(u"auth"_s), QJsonValue(false));
            QVERIFY(!reply.json.contains(u"user"_s));
            // The cart count stays in the answer as 0 for an anonymous viewer, whereas user is
            // left out altogether.
            QCOMPARE(reply.json.value(u"count_cart_items"_s), QJsonValue(0));
            QVERIFY(!way.contains(u"raw"_s));
            QVERIFY(!way.contains(u"comment"_s));
        }
    }

    // The way can be asked for by GET with the id in the query or by POST with a JSON body. Both
    // requests carry the same token, because the purchase, cart and staff fields depend on the
    // viewer and the answers are compared whole.
    void wayPageByQueryMatchesBody() {
        const QString uuid = allTiles(-1, QString()).first().value(u"uuid"_s).toString();
        const Answer byBody = wayPage(uuid, m_demo);
        const Answer byQuery =
            m_server->http().get("/api/way/get?id=" + uuid.toStdString(), Http::token(m_demo));
        QCOMPARE(byQuery.status, 200);
        QCOMPARE(byQuery.json, byBody.json);
    }

    void viewerState_data() {
        QTest::addColumn<QString>("sql"); // finds the way
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<bool>("inCart");
        QTest::addColumn<bool>("staff");

        // The ways are found by query, so no uuid of the demo set is fixed here. This query and
        // the next don't filter by user: they count on the purchase and the cart item found being
        // demo's.
        QTest::newRow("bought") << u"SELECT w.uuid FROM purchases p JOIN ways w ON w.id = p.way_id"_s << true
                                << false << false;
        QTest::newRow("in the cart") << u"SELECT w.uuid FROM cart_items c JOIN ways w ON w.id = c.way_id"_s
                                     << false << true << false;
        // The conditions on comment and raw_files are needed because viewerState expects both
        // fields in the answer, and a way of demo's without them would prove nothing.
        QTest::newRow("own, with raw files")
            << u"SELECT w.uuid FROM ways w JOIN users u ON u.id = w.user_id "
               "WHERE u.username = 'demo' AND w.comment IS NOT NULL "
               "AND EXISTS (SELECT 1 FROM raw_files r WHERE r.way_id = w.id)"_s
            << false << false << true;
    }

    void viewerState() {
        QFETCH(QString, sql);
        QFETCH(bool, purchased);
        QFETCH(bool, inCart);
        QFETCH(bool, staff);

        // The temporary from toUtf8 lives until the end of the whole statement, so the pointer
        // stays valid throughout the call.
        const QString uuid = uuidWhere(m_server->emulator().database(), sql.toUtf8().constData());
        QVERIFY(!uuid.isEmpty());
        const Answer reply = wayPage(uuid, m_demo);
        QCOMPARE(reply.status, 200);
        const QJsonObject way = reply.json.value(u"data"_s).toObject();
        QCOMPARE(reply.json.value(u"auth"_s), QJsonValue(true));
        QCOMPARE(reply.json.value(u"user"_s).toObject().value(u"country"_s).toString(), u"RU"_s);
        // The name shown is "Demo Driver" and not the login name demo.
        QCOMPARE(reply.json.value(u"user"_s).toObject().value(u"name"_s).toString(), u"Demo Driver"_s);
        QCOMPARE(way.value(u"is_purchased"_s), QJsonValue(purchased));
        QCOMPARE(reply.json.value(u"check_cartItem"_s), QJsonValue(inCart));
        QCOMPARE(reply.json.value(u"count_cart_items"_s), QJsonValue(1)); // demo has one way in the cart
        // staff is expected to be true just for demo's own way; the bought way and the one in the
        // cart give false.
        QCOMPARE(reply.json.value(u"staff"_s), QJsonValue(staff));
        // Raw files and the private comment are the author's alone.
        QCOMPARE(way.contains(u"raw"_s), staff);
        QCOMPARE(way.contains(u"comment"_s), staff);
        // The key alone could hold an empty list, and this row was chosen for having raw files.
        if (staff)
            QVERIFY(!way.value(u"raw"_s).toArray().isEmpty());

        // The feed marks the bought way for its buyer only.
        const auto tileOf = [&uuid](const QList<QJsonObject> &tiles) {
            for (const QJsonObject &tile : tiles) {
                if (tile.value(u"uuid"_s).toString() == uuid)
                    return tile;
            }
            return QJsonObject();
        };
        QCOMPARE(tileOf(allTiles(-1, m_demo)).value(u"is_purchased"_s), QJsonValue(purchased));
        QCOMPARE(tileOf(allTiles(-1, QString())).value(u"is_purchased"_s), QJsonValue(false));
    }

    void wayPageRefuses_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        // A well-formed id that names no way gives 404. The other rows have a body of the wrong
        // shape and give 400.
        QTest::newRow("unknown way")
            << R"({"lorvan_uuid":"00000000-0000-4000-8000-000000000000","project_uuid":null})"_ba << 404
            << u"not_found"_s;
        // A null project_uuid is fine in itself, as wayPage sends it with each request; it is the
        // absent lorvan_uuid that is refused.
        QTest::newRow("no way named") << R"({"project_uuid":null})"_ba << 400 << u"data_not_correct"_s;
        QTest::newRow("way id is a number") << R"({"lorvan_uuid":5})"_ba << 400 << u"data_not_correct"_s;
        QTest::newRow("project id is a number")
            << R"({"lorvan_uuid":"x","project_uuid":3})"_ba << 400 << u"data_not_correct"_s;
    }

    void wayPageRefuses() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, info);
        // The body is sent as the exact text of the row, so what the server gets is what is
        // written there.
        const Answer reply = m_server->http().postRaw("/api/way/get", body.toStdString(), "application/json");
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json.value(u"info"_s).toString(), info);
        QVERIFY(reply.json.value(u"log"_s).isString());
    }

    void mediaAddressesServeTheFiles() {
        const QString origin = m_server->emulator().origin();
        const QJsonObject tile = allTiles(-1, QString()).first();
        const QString poster = tile.value(u"poster"_s).toObject().value(u"poster_500"_s).toString();
        // Media addresses are absolute, while the client takes a path. Cutting off the length of
        // the origin leaves the path with its leading slash, as the origin doesn't end in one.
        const Answer image = m_server->http().get(poster.mid(origin.size()).toStdString());
        QCOMPARE(image.status, 200);
        QCOMPARE(image.header("Content-Type"), std::string("image/webp"));
        // The same path, put after the data directory, also names the file on disk. This relies on
        // seededDataDir() giving a directory with the same files as the one the server was started
        // on.
        QFile file(seededDataDir() + poster.mid(origin.size()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(image.bytes(), file.readAll());

        const QString video = wayPage(tile.value(u"uuid"_s).toString(), QString())
                                  .json.value(u"data"_s)
                                  .toObject()
                                  .value(u"preview"_s)
                                  .toObject()
                                  .value(u"file"_s)
                                  .toString();
        QVERIFY(!video.isEmpty());
        const Answer part =
            m_server->http().get(video.mid(origin.size()).toStdString(), {{"Range", "bytes=0-99"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.header("Content-Type"), std::string("video/webm"));
        QCOMPARE(part.body.size(), std::size_t(100));
        QCOMPARE(part.bytes().left(4), QByteArray("\x1a\x45\xdf\xa3")); // the WebM (EBML) signature
    }

private:
    // Collects the tiles of every page in feed order, for the given filter (-1 for none) and
    // viewer. It checks no status itself, so callers compare the count or make sure the list isn't
    // empty.
    QList<QJsonObject> allTiles(int type, const QString &token) {
        QList<QJsonObject> tiles;
        // Starting at 1 makes sure of the first request; from then on the server's own count sets
        // the end. An answer without pages reads as 0 and ends the loop, so an error can't make it
        // run on.
        int pages = 1;
        for (int page = 1; page <= pages; ++page) {
            const Answer reply = m_server->http().get(
                "/api/way/all?page=" + std::to_string(page) + "&type=" + std::to_string(type),
                token.isEmpty() ? httplib::Headers() : Http::token(token));
            pages = reply.json.value(u"pages"_s).toInt();
            for (const auto &tile : reply.json.value(u"data"_s).toArray())
                tiles << tile.toObject();
        }
        return tiles;
    }

    // Gives back the whole answer without checking it, so that callers can judge status and body.
    // A default QJsonValue is null, so project_uuid is sent as an explicit null and not left out.
    Answer wayPage(const QString &uuid, const QString &token) {
        return m_server->http().post("/api/way/get",
                                     {{u"lorvan_uuid"_s, uuid}, {u"project_uuid"_s, QJsonValue()}},
                                     token.isEmpty() ? httplib::Headers() : Http::token(token));
    }

    // Null until initTestCase has run; both helpers use it without a check.
    std::unique_ptr<TestServer> m_server;
    QString m_demo;
};

static TestRegistration registerTest("ways", [] { return new TstWays; });

#include "tst_ways.moc"
