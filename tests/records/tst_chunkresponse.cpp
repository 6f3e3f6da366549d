// The answer to one chunk: its refusal rule and how it writes itself back.

#include "TestMain.h"
#include "records/ChunkUploadResponse.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks how ChunkUploadResponse reads a reply, decides whether the chunk was accepted, and turns
// itself back into JSON. Reading and accepting are separate results: a reply with a key of another
// type can't be read, while a refusal is read normally and reports accepted() as false. The
// replies stand in the test itself, so no fixture or order of calls is involved.
class ChunkResponseTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << QByteArray(R"({"log":null,"data":true,"detail":null,"code":null})")
                                  << true << true;
        // In these rows only the exact text False refuses the chunk. JSON false, the text in lower
        // case and an absent data all count as accepted.
        QTest::newRow("the text False") << QByteArray(R"({"data":"False","detail":"hash"})") << true << false;
        QTest::newRow("JSON false counts as accepted") << QByteArray(R"({"data":false})") << true << true;
        QTest::newRow("false in lower case") << QByteArray(R"({"data":"false"})") << true << true;
        QTest::newRow("no data") << QByteArray(R"({})") << true << true;
        QTest::newRow("detail of another type")
            << QByteArray(R"({"data":"False","detail":5})") << false << false;
        QTest::newRow("log of another type") << QByteArray(R"({"log":[],"data":true})") << false << false;
    }
    void reading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(bool, accepted);
        const auto read = ChunkUploadResponse::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(read.hasValue(), readable);
        // An unreadable reply has no value to ask, so its accepted column is filler.
        if (readable)
            QCOMPARE(read.value().accepted(), accepted);
    }

    void writesTheSameFourKeys() {
        const auto read = ChunkUploadResponse::fromJson(
            QJsonDocument::fromJson(R"({"data":"False","detail":"bad hash","code":"c1"})").object());
        QVERIFY(read.hasValue());
        const QJsonObject back = read.value().toJson();
        QCOMPARE(back.keys().size(), 4);
        // The refusal came in as the text False and goes out as a JSON boolean.
        QCOMPARE(back.value(u"data"_s), QJsonValue(false));
        QCOMPARE(back.value(u"detail"_s), QJsonValue(u"bad hash"_s));
        QCOMPARE(back.value(u"code"_s), QJsonValue(u"c1"_s));
        // isNull() is false for an absent key, so log must be written as an explicit null.
        QVERIFY(back.value(u"log"_s).isNull());
        // QJsonObject keeps its keys sorted and can't show this order, so keyOrder() is compared
        // on its own.
        QCOMPARE(ChunkUploadResponse::keyOrder(), (QStringList{u"log"_s, u"data"_s, u"detail"_s, u"code"_s}));
    }
};

LORVANS_TEST_GUILESS_MAIN(ChunkResponseTest)
#include "tst_chunkresponse.moc"
