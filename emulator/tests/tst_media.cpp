// Media files: content types, byte ranges, and paths that must not leave the media folder.
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 300 bytes whose values follow their positions, so any slice shows where it came from.
QByteArray pattern() {
    QByteArray bytes(300, '\0');
    // Values wrap after 250, so byte 251 is 0 again and byte 299 is 48. The modulus keeps each
    // value within one byte, and a slice such as 10-19 must read 10, 11 and so on up to 19.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// False if the file cannot be opened or takes fewer bytes than given. The QFile closes as the
// function returns, which flushes the content to disk before the caller goes on.
bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Qt Test runs each slot once per row of the matching _data slot, and the rows share one server
// and one set of files. The tests only read, so their order does not matter.
class TstMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The files are written after the start, so the server has to find them on disk when a
        // request comes in.
        QVERIFY(m_server.start());
        const QString media = m_server.dataDir() + u"/media"_s;
        QVERIFY(QDir().mkpath(media + u"/previews"_s));
        // The four files hold the same bytes, so every body can be checked against pattern(), and
        // a content type can follow only from the name.
        for (const char *name : {"previews/clip.webm", "poster.webp", "poster.jpg", "blob.bin"})
            QVERIFY(writeFile(media + u'/' + QString::fromLatin1(name), pattern()));
        // Sits one level above the media folder. Its text is the mark that refusedPaths looks for
        // in replies.
        QVERIFY(writeFile(m_server.dataDir() + u"/secret.txt"_s, "outside the media folder"));
        // The link itself lies inside the folder under an ordinary image name, so comparing path
        // text would accept it. Only resolving the link shows that it leads outside.
        QVERIFY(QFile::link(m_server.dataDir() + u"/secret.txt"_s, media + u"/link.webp"_s));
    }

    // The file has 300 bytes, so the last valid position is 299. Column names and types must match
    // the QFETCH lines in ranges().
    void ranges_data() {
        QTest::addColumn<QByteArray>("range"); // empty: no Range header
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // inclusive
        QTest::addColumn<QByteArray>("contentRange");

        QTest::newRow("whole file") << QByteArray() << 200 << 0 << 299 << QByteArray();
        QTest::newRow("middle") << "bytes=10-19"_ba << 206 << 10 << 19 << "bytes 10-19/300"_ba;
        QTest::newRow("first byte") << "bytes=0-0"_ba << 206 << 0 << 0 << "bytes 0-0/300"_ba;
        QTest::newRow("open end") << "bytes=290-"_ba << 206 << 290 << 299 << "bytes 290-299/300"_ba;
        // A suffix counts from the end: the last 5 of 300 bytes start at 300 - 5 = 295.
        QTest::newRow("suffix") << "bytes=-5"_ba << 206 << 295 << 299 << "bytes 295-299/300"_ba;
        // An end beyond the file is cut to 299 and is no error, as long as the start lies inside.
        QTest::newRow("end past the file")
            << "bytes=250-999"_ba << 206 << 250 << 299 << "bytes 250-299/300"_ba;
        // Position 300 is the first one past the end, so nothing can be sent. The reply still
        // tells the size, with a star in place of the range.
        QTest::newRow("start past the file") << "bytes=300-"_ba << 416 << 0 << -1 << "bytes */300"_ba;
        // The start is held at 0 instead of going to -200. The answer stays 206 although it
        // carries the whole file, because a range was asked for.
        QTest::newRow("suffix longer than the file")
            << "bytes=-500"_ba << 206 << 0 << 299 << "bytes 0-299/300"_ba;
        // Not a valid range at all; httplib refuses it before the media handler is reached.
        QTest::newRow("backwards") << "bytes=20-10"_ba << 416 << 0 << -1 << QByteArray();
    }

    void ranges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, contentRange);

        httplib::Headers headers;
        if (!range.isEmpty())
            headers.emplace("Range", range.toStdString());
        const Answer reply = m_server.http().get("/media/previews/clip.webm", headers);
        QCOMPARE(reply.status, status);
        // The rows for the whole file and the backwards range expect no text here.
        QCOMPARE(QByteArray::fromStdString(reply.header("Content-Range")), contentRange);
        // A 416 reply carries no slice, so from and to are placeholders in those rows.
        if (status != 416) {
            QCOMPARE(reply.header("Accept-Ranges"), std::string("bytes"));
            // Both ends are inclusive, hence the + 1: 10 to 19 is 10 bytes, and 0 to 0 is one.
            QCOMPARE(reply.bytes(), pattern().mid(from, to - from + 1));
            QCOMPARE(reply.header("Content-Type"), std::string("video/webm"));
        }
    }

    void contentTypes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("preview") << "/media/previews/clip.webm"_ba
                                 << "video/webm"_ba;
        QTest::newRow("WebP poster") << "/media/poster.webp"_ba
                                     << "image/webp"_ba;
        QTest::newRow("JPEG poster") << "/media/poster.jpg"_ba
                                     << "image/jpeg"_ba;
        QTest::newRow("anything else") << "/media/blob.bin"_ba
                                       << "application/octet-stream"_ba;
    }

    void contentTypes() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        const Answer reply = m_server.http().get(path.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(QByteArray::fromStdString(reply.header("Content-Type")), type);
        QCOMPARE(reply.bytes(), pattern());
    }

    // Each path must give a plain 404. Some name nothing that can be served, such as a folder;
    // others reach a real file by a way that must stay closed.
    void refusedPaths_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("missing file") << "/media/previews/none.webm"_ba;
        QTest::newRow("parent, encoded") << "/media/%2e%2e/secret.txt"_ba;
        // Two steps up from previews lead to the data folder, so this would hit secret.txt if the
        // encoded dots were decoded and followed.
        QTest::newRow("parent, nested") << "/media/previews/%2e%2e/%2e%2e/secret.txt"_ba;
        QTest::newRow("parent, plain") << "/media/../secret.txt"_ba;
        QTest::newRow("symbolic link out") << "/media/link.webp"_ba;
        QTest::newRow("folder") << "/media/previews"_ba;
        // The file exists under the path with a single slash, so this row shows that empty
        // segments are refused, not collapsed.
        QTest::newRow("empty segment") << "/media/previews//clip.webm"_ba;
        QTest::newRow("database beside the folder") << "/media/%2e%2e/emulator.sqlite3"_ba;
    }

    void refusedPaths() {
        QFETCH(QByteArray, path);
        const Answer reply = m_server.http().get(path.toStdString());
        QCOMPARE(reply.status, 404);
        // The status alone would not show a leak, since a 404 can carry a body too.
        QVERIFY(!reply.bytes().contains("outside the media folder"));
    }

private:
    TestServer m_server;
};

static TestRegistration registerTest("media", [] { return new TstMedia; });

#include "tst_media.moc"
