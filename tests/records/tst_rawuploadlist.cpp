// The raw upload list: what it takes, what it refuses (naming the first bad key), and the
// files of a way that are not on the disk.

#include "TestMain.h"
#include "records/RawItem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests feed RawUploadList::fromJson with JSON text and compare either the values or the path
// of the key that made it fail. The last test skips the list, reads a single RawUploadItem and
// sets its links against a real temporary folder. The rules differ from those for purchases: here
// a size may have a fraction, be null or be absent, and an info of the wrong type is refused.
class RawUploadListTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("badPath"); // empty: readable
        // Left open on purpose: it ends after a comma, so each row adds its raw list and closes
        // the way, the data list and the answer itself. A row that breaks one of these keys has to
        // write the way out in full.
        const QByteArray way =
            R"({"uuid":"W","poster":{"poster_250":"a","poster_32":"b"},"street":"S","time":"",)";
        // The backslashes are doubled for JSON, not for C++, as this is a raw string; the link is
        // read as C:\v\a.mov.
        QTest::newRow("as the server sends it")
            << QByteArray(R"({"log":"","info":"ok","data":[)" + way +
                          R"("raw":[{"uuid":"R","file":null,"size":12.0,"local_link":"C:\\v\\a.mov"}]}]})")
            << QString();
        QTest::newRow("no waiting way") << QByteArray(R"({"data":[]})") << QString();
        // The file value is free to be anything and size may be null. The log and info keys are
        // left out here as well, so neither is required.
        QTest::newRow("size null, file anything")
            << QByteArray(R"({"data":[)" + way +
                          R"("raw":[{"uuid":"R","file":[1],"size":null,"local_link":"x"}]}]})")
            << QString();
        QTest::newRow("data missing") << QByteArray(R"({"log":""})") << u"data"_s;
        // The text "12" is not converted to a number. The file key is absent too, yet size is the
        // path named, so a missing file is no error.
        QTest::newRow("size a text") << QByteArray(R"({"data":[)" + way +
                                                   R"("raw":[{"uuid":"R","size":"12","local_link":"x"}]}]})")
                                     << u"data[0].raw[0].size"_s;
        // For an absent key the path names the key itself, not the object that lacks it.
        QTest::newRow("local link missing")
            << QByteArray(R"({"data":[)" + way + R"("raw":[{"uuid":"R","size":1}]}]})")
            << u"data[0].raw[0].local_link"_s;
        QTest::newRow("street missing")
            << QByteArray(
                   R"({"data":[{"uuid":"W","poster":{"poster_250":"a","poster_32":"b"},"time":"","raw":[]}]})")
            << u"data[0].street"_s;
        QTest::newRow("poster of another type")
            << QByteArray(R"({"data":[{"uuid":"W","poster":"p","street":"S","time":"","raw":[]}]})")
            << u"data[0].poster"_s;
        // An absent info passes, but one that is present must have the right type, even when there
        // are no ways to read.
        QTest::newRow("info of another type") << QByteArray(R"({"data":[],"info":3})") << u"info"_s;
    }
    void reading() {
        QFETCH(QByteArray, json);
        QFETCH(QString, badPath);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Malformed JSON gives a document that is not an object, so a typing slip in a row stops
        // here and cannot pass for a refusal.
        QVERIFY(doc.isObject());
        const auto read = RawUploadList::fromJson(doc.object());
        // Compares both ways: a readable row that fails and a bad row that passes are both caught.
        // The error is looked at only when there is one.
        QCOMPARE(read.hasValue(), badPath.isEmpty());
        if (!badPath.isEmpty())
            QCOMPARE(read.error().path(), badPath);
    }

    // The street is Cyrillic, so this also checks that UTF-8 text comes through whole. A size of
    // 2.5 keeps its fraction, and a null size becomes no value, not zero.
    void theFieldsAsRead() {
        const auto read = RawUploadList::fromJson(
            QJsonDocument::fromJson(
                R"({"data":[{"uuid":"W1","poster":{"poster_250":"","poster_32":""},"street":"Тверская","time":"01:00",)"
                R"("raw":[{"uuid":"R1","file":null,"size":2.5,"local_link":"/a/b.mov"},{"uuid":"R2","file":null,"size":null,"local_link":"/c"}]}]})")
                .object());
        QVERIFY(read.hasValue());
        QCOMPARE(read.value().data().size(), 1);
        const RawUploadItem item = read.value().data().first();
        QCOMPARE(item.uuid(), u"W1"_s);
        QCOMPARE(item.street(), u"Тверская"_s);
        QCOMPARE(item.raw().size(), 2);
        QCOMPARE(item.raw().at(0).uuid(), u"R1"_s);
        QCOMPARE(item.raw().at(0).localLink(), u"/a/b.mov"_s);
        QCOMPARE(item.raw().at(0).size(), std::optional<double>(2.5));
        QCOMPARE(item.raw().at(1).size(), std::nullopt);
    }

    // Only what is no file counts as missing: a folder of that name does too.
    void missingFiles() {
        // The folder and its contents are deleted when dir goes out of scope, so the test leaves
        // nothing behind.
        QTemporaryDir dir;
        const QString there = dir.filePath(u"there.mov"_s);
        QFile file(there);
        // Opening for writing creates the file. Nothing is written to it, so an empty file already
        // counts as being there.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // This path exists but is a folder, so a test for mere existence would wrongly leave it
        // out of the missing ones.
        const QString folder = dir.path();
        const QString gone = dir.filePath(u"gone.mov"_s);
        const QJsonObject json{
            {u"uuid"_s, u"W"_s},
            {u"poster"_s, QJsonObject{{u"poster_250"_s, u""_s}, {u"poster_32"_s, u""_s}}},
            {u"street"_s, u"S"_s},
            {u"time"_s, u""_s},
            {u"raw"_s, QJsonArray{QJsonObject{{u"uuid"_s, u"1"_s}, {u"local_link"_s, there}},
                                  QJsonObject{{u"uuid"_s, u"2"_s}, {u"local_link"_s, gone}},
                                  QJsonObject{{u"uuid"_s, u"3"_s}, {u"local_link"_s, folder}}}}};
        // The raw entries hold only uuid and local_link, so this also shows that size may be
        // absent and not just null.
        const auto item = RawUploadItem::fromJson(json);
        QVERIFY(item.hasValue());
        QStringList missing;
        for (const RawItem &raw : item.value().missing())
            missing.append(raw.localLink());
        // The order matters in this comparison: missing files come back in the order of the raw
        // list, with the existing one left out.
        QCOMPARE(missing, (QStringList{gone, folder}));
    }
};

LORVANS_TEST_GUILESS_MAIN(RawUploadListTest)
#include "tst_rawuploadlist.moc"
