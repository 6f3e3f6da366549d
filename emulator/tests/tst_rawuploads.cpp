// Raw files: registered with the way, their contents sent later in 15 MiB chunks and kept where the
// downloads find them, and the lists of what still waits.
#include "publisher.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fileContent(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList wayUuids(const QJsonArray &items) {
    QStringList uuids;
    for (const auto &item : items)
        uuids << item.toObject().value(u"uuid"_s).toString();
    return uuids;
}

QStringList rawUuids(const QJsonObject &item) {
    QStringList uuids;
    for (const auto &raw : item.value(u"raw"_s).toArray())
        uuids << raw.toObject().value(u"uuid"_s).toString();
    return uuids;
}

// What is wrong with an item of the waiting list, read by the client's rules.
QStringList itemProblems(const QJsonObject &item) {
    QStringList problems;
    for (const char *key : {"uuid", "street", "time"}) {
        if (!item.value(QString::fromLatin1(key)).isString())
            problems << QString::fromLatin1(key) + u" is not a text"_s;
    }
    const QJsonObject poster = item.value(u"poster"_s).toObject();
    if (!poster.value(u"poster_250"_s).isString() || !poster.value(u"poster_32"_s).isString())
        problems << u"poster without its two addresses"_s;
    if (!item.value(u"raw"_s).isArray() || item.value(u"raw"_s).toArray().isEmpty())
        problems << u"no raw files"_s;
    for (const auto &value : item.value(u"raw"_s).toArray()) {
        const QJsonObject raw = value.toObject();
        if (!raw.value(u"uuid"_s).isString() || !raw.value(u"local_link"_s).isString())
            problems << u"raw file without uuid or local_link"_s;
        if (!raw.value(u"size"_s).isDouble() && !raw.value(u"size"_s).isNull())
            problems << u"raw size is neither a number nor null"_s;
    }
    return problems;
}

} // namespace

class TstRawUploads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_anna = m_server.createUser(u"anna"_s);
        m_ivan = m_server.createUser(u"ivan"_s);
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("chunks");

        QTest::newRow("exactly 15 MiB") << testBytes(Publisher::kRawChunk, 41) << 1;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("small file") << testBytes(1000, 42) << 1;
    }

    void roundTrip() {
        QFETCH(QByteArray, content);
        QFETCH(int, chunks);
        const Publisher anna = author();
        const QString way = anna.publishedWay();
        QVERIFY(!way.isEmpty());
        const QString raw = anna.registerRaw(way, 0, 1, content.size());
        QVERIFY(!raw.isEmpty());
        QVERIFY(waitingRaws(m_anna).contains(raw));

        const Answer created = anna.createRawUpload({{u"way_id"_s, way},
                                                     {u"raw_id"_s, raw},
                                                     {u"select_content"_s, u"raw"_s},
                                                     {u"metadata"_s, u"=== MetaData ===\nContainer: mp4"_s}});
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json.value(u"chunks"_s).toInt(), chunks);
        const CreatedUpload upload{true,
                                   created.json.value(u"upload_id"_s).toString(),
                                   created.json.value(u"file_key"_s).toString(),
                                   way,
                                   raw,
                                   u"raw"_s,
                                   QString(),
                                   QString()};
        const Answer completed = anna.sendAll(upload, content);
        QCOMPARE(completed.status, 200);
        QCOMPARE(completed.json.value(u"data"_s), QJsonValue(true));
        QVERIFY(!completed.json.contains(u"file"_s));

        // Where the downloads of bought raw files read it from.
        const QString stored = m_server.dataDir() + u"/media/raw/"_s + raw;
        QVERIFY(QFile::exists(stored));
        QCOMPARE(hexSha256(fileContent(stored)), hexSha256(content));
        QCOMPARE(m_server.http().get("/media/raw/" + raw.toStdString()).status, 404);
        QVERIFY(!waitingRaws(m_anna).contains(raw));

        const QJsonObject page = m_server.http()
                                     .post("/api/way/get", {{u"lorvan_uuid"_s, way}}, Http::token(m_anna))
                                     .json.value(u"data"_s)
                                     .toObject();
        const QJsonObject record = page.value(u"raw"_s).toArray().first().toObject();
        QCOMPARE(record.value(u"uuid"_s).toString(), raw);
        QCOMPARE(qint64(record.value(u"size"_s).toDouble()), content.size());
        QCOMPARE(record.value(u"info"_s).toString(), u"=== MetaData ===\nContainer: mp4"_s);

        const Answer again = anna.createRawUpload({{u"way_id"_s, way},
                                                   {u"raw_id"_s, raw},
                                                   {u"select_content"_s, u"raw"_s},
                                                   {u"metadata"_s, u"m"_s}});
        QCOMPARE(again.status, 409);
        QCOMPARE(again.bytes(), "false"_ba);
    }

    void registration() {
        const Publisher anna = author();
        const QString way = anna.publishedWay();
        const QString first = anna.registerRaw(way, 0, 2, 5000, u"D:\\a.MP4"_s);
        QVERIFY(!first.isEmpty());
        // The same file registered again (a retry) stays one file.
        QCOMPARE(anna.registerRaw(way, 0, 2, 6000, u"D:\\b.MP4"_s), first);
        const QString second = anna.registerRaw(way, 1, 2, 0, u"D:\\track.gpx"_s);
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(waitingItem(m_anna, way).value(u"raw"_s).toArray().size(), 2);
        QCOMPARE(waitingItem(m_anna, way).value(u"raw"_s).toArray().first().toObject().value(u"local_link"_s),
                 QJsonValue(u"D:\\b.MP4"_s));

        for (const auto &[index, count] : {std::pair{2, 2}, std::pair{-1, 2}, std::pair{0, 101}}) {
            QVERIFY2(anna.registerRaw(way, index, count, 10).isEmpty(), qPrintable(QString::number(index)));
        }
        QCOMPARE(waitingItem(m_anna, way).value(u"raw"_s).toArray().size(), 2);
    }

    void refusals() {
        const Publisher anna = author();
        const Publisher ivan(m_server.http(), m_ivan);
        const QString way = anna.publishedWay();
        const QString otherWay = anna.publishedWay();
        const QString raw = anna.registerRaw(way, 0, 1, 1000);

        auto start = [&](const Publisher &who, const QString &wayId, const QString &rawId) {
            return who.createRawUpload({{u"way_id"_s, wayId},
                                        {u"raw_id"_s, rawId},
                                        {u"select_content"_s, u"raw"_s},
                                        {u"metadata"_s, u"m"_s}});
        };
        QCOMPARE(start(ivan, way, raw).status, 403);
        QCOMPARE(start(anna, otherWay, raw).status, 404);
        QCOMPARE(start(anna, way, u"../"_s + raw).status, 404);
        QCOMPARE(
            anna.createRawUpload({{u"way_id"_s, way}, {u"raw_id"_s, raw}, {u"select_content"_s, u"raw"_s}})
                .status,
            400); // no metadata
        QCOMPARE(start(anna, way, raw).status, 200);

        const auto upload = anna.startRaw(way, raw);
        QVERIFY(upload);
        const QByteArray content = testBytes(1000, 43);
        // A raw upload is not a preview upload, whatever endpoint it is sent to.
        CreatedUpload asPreview = *upload;
        asPreview.raw = false;
        asPreview.kind = u"preview"_s;
        asPreview.format = u"mp4"_s;
        const Answer wrongEndpoint = anna.sendChunk(asPreview, 0, 1, content);
        QVERIFY(refusedChunk(wrongEndpoint));
        QCOMPARE(wrongEndpoint.json.value(u"code"_s).toString(), u"upload_not_found"_s);
        const Answer wrongRaw = anna.sendParts(*upload, "PATCH", [&] {
            auto parts = Publisher::chunkFields(*upload, 0, 1, content);
            for (auto &part : parts) {
                if (part.name == "raw_id")
                    part.value = "0c7f5e9a-1111-4222-8333-444455556666";
            }
            return parts;
        }());
        QCOMPARE(wrongRaw.json.value(u"code"_s).toString(), u"fields_not_matching"_s);
        QVERIFY(refusedChunk(ivan.sendChunk(*upload, 0, 1, content)));
        QCOMPARE(anna.complete(*upload, 1).status, 409);
        QCOMPARE(anna.sendAll(*upload, content).status, 200);
    }

    void emptyFileSendsNoChunk() {
        const Publisher anna = author();
        const QString way = anna.publishedWay();
        const QString raw = anna.registerRaw(way, 0, 1, 0);
        const auto upload = anna.startRaw(way, raw);
        QVERIFY(upload);
        const Answer chunk = anna.sendChunk(*upload, 0, 0, QByteArray());
        QVERIFY(refusedChunk(chunk));
        QCOMPARE(anna.complete(*upload, 1).status, 400);
        QCOMPARE(anna.complete(*upload, 0).status, 200);
        QCOMPARE(fileContent(m_server.dataDir() + u"/media/raw/"_s + raw), QByteArray());
    }

    void waitingList() {
        const QString token = m_server.createUser(u"olga"_s);
        const Publisher olga(m_server.http(), token);
        const QString older = olga.publishedWay({{u"street"_s, u"Сочи, Курортный проспект, 50"_s}});
        const QString newer = olga.publishedWay();
        const QString a = olga.registerRaw(older, 0, 2, 1000, u"D:\\older\\GX010123.MP4"_s);
        const QString b = olga.registerRaw(older, 1, 2, 2000, u"D:\\older\\GX010124.MP4"_s);
        const QString c = olga.registerRaw(newer, 0, 1, 3000);

        const Answer answer = m_server.http().get("/api/way/raw-upload-list/", Http::token(token));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json.value(u"log"_s).isString() && answer.json.value(u"info"_s).isString());
        const QJsonArray items = answer.json.value(u"data"_s).toArray();
        QCOMPARE(wayUuids(items), (QStringList{newer, older}));
        for (const auto &item : items)
            QCOMPARE(itemProblems(item.toObject()), QStringList());
        const QJsonObject olderItem = items[1].toObject();
        QCOMPARE(olderItem.value(u"street"_s).toString(), u"Сочи, Курортный проспект, 50"_s);
        QCOMPARE(olderItem.value(u"time"_s).toString(), u"02:05"_s);
        QCOMPARE(rawUuids(olderItem), (QStringList{a, b}));
        QCOMPARE(olderItem.value(u"raw"_s).toArray()[1].toObject().value(u"local_link"_s).toString(),
                 u"D:\\older\\GX010124.MP4"_s);
        // Sizes are floats, as the client reads them.
        QVERIFY(answer.bytes().contains("\"size\":1000.0"));

        const auto upload = olga.startRaw(older, a);
        QCOMPARE(olga.sendAll(*upload, testBytes(1000, 44)).status, 200);
        QCOMPARE(rawUuids(waitingItem(token, older)), QStringList{b});
        QCOMPARE(waitingItem(token, newer).value(u"raw"_s).toArray().size(), 1);
        QVERIFY(!waitingRaws(m_anna).contains(c)); // another author's list

        QCOMPARE(m_server.http().get("/api/way/raw-upload-list/").status, 401);
    }

    // A run through all ways gets each waiting way once, newest first, and info tells how many are
    // still to come; a way whose files could not be sent comes back only in the next run.
    void allWaysRun() {
        const QString token = m_server.createUser(u"petr"_s);
        const Publisher petr(m_server.http(), token);
        auto next = [&] {
            return m_server.http().post("/api/way/all-raw-upload/", QJsonObject(), Http::token(token));
        };
        const Answer nothing = next();
        QCOMPARE(nothing.status, 200);
        QCOMPARE(nothing.json.value(u"info"_s).toInt(), 0);
        QVERIFY(nothing.json.value(u"data"_s).isNull());

        QStringList ways;
        for (int i = 0; i < 3; ++i) {
            ways.prepend(petr.publishedWay());
            petr.registerRaw(ways.first(), 0, 1, 100);
        }
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3; ++i) {
                const Answer answer = next();
                QCOMPARE(answer.status, 200);
                QVERIFY(answer.json.value(u"info"_s).isDouble());
                QCOMPARE(answer.json.value(u"info"_s).toInt(), 2 - i);
                const QJsonObject item = answer.json.value(u"data"_s).toObject();
                QCOMPARE(itemProblems(item), QStringList());
                QCOMPARE(item.value(u"uuid"_s).toString(), ways[i]);
            }
        }
        // Sent in between: the next run leaves it out.
        const QString sentRaw = rawUuids(waitingItem(token, ways[0])).first();
        QCOMPARE(petr.sendAll(*petr.startRaw(ways[0], sentRaw), testBytes(100, 45)).status, 200);
        const Answer first = next();
        QCOMPARE(first.json.value(u"info"_s).toInt(), 1);
        QCOMPARE(first.json.value(u"data"_s).toObject().value(u"uuid"_s).toString(), ways[1]);

        QCOMPARE(m_server.http().post("/api/way/all-raw-upload/", QJsonObject()).status, 401);
    }

    // The demo author's raw files have no content yet, so all of them wait.
    void demoAuthorsWaitingWays() {
        QTemporaryDir folder;
        QVERIFY(copySeededDataDir(folder.path()));
        TestServer server(folder.path());
        QVERIFY(server.start());
        const Answer login = server.http().post("/api/user/login",
                                                {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}});
        const QString token = login.json.value(u"auth_token"_s).toString();
        const QJsonArray items = server.http()
                                     .get("/api/way/raw-upload-list/", Http::token(token))
                                     .json.value(u"data"_s)
                                     .toArray();
        QCOMPARE(items.size(), 8);
        for (const auto &item : items)
            QCOMPARE(itemProblems(item.toObject()), QStringList());
    }

private:
    Publisher author() const { return Publisher(m_server.http(), m_anna); }

    QJsonObject waitingItem(const QString &token, const QString &way) {
        const QJsonArray items = m_server.http()
                                     .get("/api/way/raw-upload-list/", Http::token(token))
                                     .json.value(u"data"_s)
                                     .toArray();
        for (const auto &item : items) {
            if (item.toObject().value(u"uuid"_s).toString() == way)
                return item.toObject();
        }
        return {};
    }

    QStringList waitingRaws(const QString &token) {
        QStringList raws;
        const QJsonArray items = m_server.http()
                                     .get("/api/way/raw-upload-list/", Http::token(token))
                                     .json.value(u"data"_s)
                                     .toArray();
        for (const auto &item : items)
            raws << rawUuids(item.toObject());
        return raws;
    }

    TestServer m_server;
    QString m_anna;
    QString m_ivan;
};

static TestRegistration registerTest("rawuploads", [] { return new TstRawUploads; });

#include "tst_rawuploads.moc"
