// Previews and posters sent in chunks: what is stored is byte for byte what was sent, a chunk that
// does not match its hash or its place is refused without a trace, and a finished way is listed.
#include "publisher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Taken from the publisher, so that the sizes tested here stay on the boundary at which it splits
// a file.
constexpr qsizetype kChunk = Publisher::kPreviewChunk;

// Replaces the value of the named part; "<absent>" removes the part.
std::vector<FormPart> withPart(std::vector<FormPart> parts, const std::string &name,
                               const std::string &value) {
    // The list is a copy, so the caller's parts stay as they are. Only the first part with the
    // name is changed, and a name that is not found gives the list back unchanged.
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (it->name != name)
            continue;
        // Erasing makes the iterator invalid. The return right after the change keeps the loop
        // from going on with it.
        if (value == "<absent>")
            parts.erase(it);
        else
            it->value = value;
        return parts;
    }
    return parts;
}

// Sends a request head alone and reads what comes back, waiting until the answer's head is in or
// the server closes; the body is never sent.
QByteArray answerToHeadAlone(int port, const QByteArray &head) {
    // A plain socket, since the test needs to announce a body and then not send it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray received;
    // The answer is awaited only if the whole head was sent. Otherwise the function returns no
    // bytes, and the caller's check of the status line fails.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size()) {
        QElapsedTimer waited;
        waited.start();
        // Ends at the blank line that closes the answer's head, or after 30 seconds. The poll
        // below waits 200 ms at a time, so that the limit is looked at again even when nothing
        // arrives.
        while (!received.contains("\r\n\r\n") && waited.elapsed() < 30000) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 200) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            // Zero means that the server closed the connection and a negative value is an error.
            // What came in before that is still returned.
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
    }
    ::close(fd);
    return received;
}

} // namespace

// The tests share one server and two accounts, and uploads of earlier tests stay on it. A test
// therefore looks up its own upload by id, or uses an author or a server of its own when it has to
// count.
class TstUploads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_anna = m_server.createUser(u"anna"_s);
        m_ivan = m_server.createUser(u"ivan"_s);
    }

    // Qt Test runs this before each test and each data row, so a fault left over by a test that
    // failed halfway does not spoil the next one.
    void init() { m_server.http().del("/__emulator/faults"); }

    void roundTrip_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("chunks");

        // The first two rows sit on both sides of the boundary: a file of exactly one chunk must
        // not get an empty second one, and one byte more makes a second chunk that holds a single
        // byte.
        QTest::newRow("preview of exactly 5 MiB") << u"preview"_s << u"mp4"_s << mp4Bytes(kChunk, 1) << 1;
        QTest::newRow("preview of 5 MiB and one byte")
            << u"preview"_s << u"mp4"_s << mp4Bytes(kChunk + 1, 2) << 2;
        QTest::newRow("small poster") << u"poster"_s << u"webp"_s << webpBytes(2000, 3) << 1;
        // This row and the next begin with the signature of their format, the PNG header and the
        // EBML mark of WebM, because completion looks at the content and not only at the declared
        // format.
        QTest::newRow("image preview")
            << u"preview"_s << u"png"_s << testBytes(1500, 4, "\x89PNG\r\n\x1a\n"_ba) << 1;
        QTest::newRow("webm preview")
            << u"preview"_s << u"webm"_s << testBytes(700, 5, "\x1a\x45\xdf\xa3"_ba) << 1;
    }

    void roundTrip() {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(int, chunks);
        const Publisher anna = author();
        const QString way = anna.createWay();
        // The size goes out in MiB as a fraction. Dividing by 1024 twice is exact in a double at
        // these sizes, so 5242881 bytes can be turned back into the same whole number. A null time
        // is accepted here.
        const Answer created =
            anna.createUpload({{u"way_id"_s, way},
                               {u"select_content"_s, kind},
                               {u"format"_s, format},
                               {u"file_size"_s, double(content.size()) / 1024 / 1024},
                               {u"local_link"_s, QString(u"C:\\Temp\\lorvans\\x."_s + format)},
                               {u"time"_s, QJsonValue()}});
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json.value(u"chunks"_s).toInt(), chunks);
        QCOMPARE(created.json.value(u"way_id"_s).toString(), way);
        // Put together by hand from the answer, because this test calls createUpload() itself to
        // look at the fields that startFile() would take care of.
        const CreatedUpload upload{false,
                                   created.json.value(u"upload_id"_s).toString(),
                                   created.json.value(u"file_key"_s).toString(),
                                   way,
                                   QString(),
                                   kind,
                                   format,
                                   u"C:\\Temp\\lorvans\\x."_s + format};
        for (int i = 0; i < chunks; ++i) {
            // mid() stops at the end of the data, so the last chunk is as short as it needs to be:
            // for 5 MiB and one byte, the part at index 1 is one byte long.
            const QByteArray part = content.mid(i * kChunk, kChunk);
            const Answer answer = anna.sendChunk(upload, i, chunks, part);
            QCOMPARE(answer.status, 200);
            // A stored chunk is answered with the text "True", while the completion below answers
            // with a JSON true. The two checks differ on purpose of the protocol and must not be
            // made alike.
            QCOMPARE(answer.json.value(u"data"_s).toString(), u"True"_s);
        }
        const Answer completed = anna.complete(upload, chunks);
        QCOMPARE(completed.status, 200);
        QCOMPARE(completed.json.value(u"data"_s), QJsonValue(true));

        // The hash is that of the stored file, so it also covers the order in which the chunks
        // were put together.
        const QJsonObject stored = uploadState(upload.uploadId);
        QCOMPARE(stored.value(u"completed"_s), QJsonValue(true));
        QCOMPARE(stored.value(u"sha256"_s).toString(), hexSha256(content));
        // Served from the media folder under a name of the server's own.
        const QString url = completed.json.value(u"file"_s).toString();
        const QString prefix = u"http://127.0.0.1:%1/media/"_s.arg(m_server.port());
        QVERIFY2(url.startsWith(prefix), qPrintable(url));
        QVERIFY(url.endsWith(u'.' + format));
        // The local link carries a folder name of the author's machine, which must not show up in
        // the public address.
        QVERIFY(!url.contains(u"lorvans"_s));
        // The prefix ends in "/media/", which is 7 characters, so stepping back by 7 leaves a path
        // that starts with "/media/". The range 0-99 includes both ends and so asks for 100 bytes.
        const Answer served =
            m_server.http().get(url.mid(prefix.size() - 7).toStdString(), {{"Range", "bytes=0-99"}});
        QCOMPARE(served.status, 206);
        QCOMPARE(served.bytes(), content.left(100));
        // The partial file belongs to an unfinished upload and has to be gone once the upload is
        // completed.
        QVERIFY(!QFile::exists(m_server.dataDir() + u"/uploads/"_s + upload.uploadId + u".part"_s));
    }

    void wrongHashStoresNothing() {
        const Publisher anna = author();
        const QByteArray content = webpBytes(3000, 7);
        const auto upload = anna.startFile(anna.createWay(), u"poster"_s, u"webp"_s, content.size());
        QVERIFY(upload);
        // The content is sent intact, but the hash is that of the content with one more byte. The
        // refusal can therefore come only from comparing the two.
        const Answer answer = anna.sendChunk(*upload, 0, 1, content, base64Sha256(content + 'x'));
        QVERIFY(refusedChunk(answer));
        QCOMPARE(answer.json.value(u"code"_s).toString(), u"hash_mismatch"_s);
        QVERIFY(!answer.json.value(u"detail"_s).toString().isEmpty());
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 0);
        // Not even an empty partial file may appear for a chunk that was refused.
        QVERIFY(!QFile::exists(m_server.dataDir() + u"/uploads/"_s + upload->uploadId + u".part"_s));
        const Answer completion = anna.complete(*upload, 1);
        QCOMPARE(completion.status, 409);
        QCOMPARE(completion.bytes(), "false"_ba);
        // A refused completion has the bare word false as its body, and the reason stands in the
        // X-Refusal header. rfind() with position 0 matches only at the start, so this is a test
        // of the prefix.
        QVERIFY(completion.header("X-Refusal").rfind("chunks_missing", 0) == 0);
    }

    // Chunks land at their offsets whatever their order; one sent again (its answer lost) is taken
    // again; a completion waits until every chunk is in.
    void outOfOrderRepeatedAndMissing() {
        const Publisher anna = author();
        const QByteArray content = mp4Bytes(kChunk + 333, 8);
        const auto upload = anna.startFile(anna.createWay(), u"preview"_s, u"mp4"_s, content.size());
        QVERIFY(upload);
        // The last chunk, 333 bytes long, goes first. Its place has to come from its number and
        // the chunk size, not from what has been stored so far.
        QCOMPARE(anna.sendChunk(*upload, 1, 2, content.mid(kChunk)).status, 200);
        const Answer early = anna.complete(*upload, 2);
        QCOMPARE(early.status, 409);
        QCOMPARE(early.bytes(), "false"_ba);
        // Chunk numbers start at 0, so the one reported missing is the first chunk.
        QCOMPARE(early.header("X-Refusal"), std::string("chunks_missing: 1 of 2 chunks missing: 0"));
        QCOMPARE(anna.sendChunk(*upload, 0, 2, content.left(kChunk)).status, 200);
        const Answer again = anna.sendChunk(*upload, 1, 2, content.mid(kChunk));
        QCOMPARE(again.status, 200);
        QVERIFY(!refusedChunk(again));
        // Still 2 after three accepted chunks: the repeated one is not counted twice.
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 2);

        const Answer completed = anna.complete(*upload, 2);
        QCOMPARE(completed.status, 200);
        QCOMPARE(uploadState(upload->uploadId).value(u"sha256"_s).toString(), hexSha256(content));
        // A completion sent again gets the same answer and changes nothing.
        const Answer repeated = anna.complete(*upload, 2);
        QCOMPARE(repeated.status, 200);
        QCOMPARE(repeated.json.value(u"file"_s), completed.json.value(u"file"_s));
        // The same bytes as before, yet refused: after completion the file is closed to any
        // further chunk.
        const Answer late = anna.sendChunk(*upload, 0, 2, content.left(kChunk));
        QVERIFY(refusedChunk(late));
        QCOMPARE(late.json.value(u"code"_s).toString(), u"upload_completed"_s);
    }

    void onlyTheAuthor() {
        const Publisher anna = author();
        const Publisher ivan(m_server.http(), m_ivan);
        const QString way = anna.createWay();
        const QByteArray content = webpBytes(1000, 9);
        const auto upload = anna.startFile(way, u"poster"_s, u"webp"_s, content.size());
        QVERIFY(upload);

        QVERIFY(!ivan.startFile(way, u"poster"_s, u"webp"_s, content.size()));
        // The same request again without the helper, which returns only an empty value on refusal.
        // Here the status and the body can be seen.
        const Answer created = ivan.createUpload({{u"way_id"_s, way},
                                                  {u"select_content"_s, u"poster"_s},
                                                  {u"format"_s, u"webp"_s},
                                                  {u"file_size"_s, 0.5},
                                                  {u"local_link"_s, u"x"_s}});
        QCOMPARE(created.status, 403);
        QCOMPARE(created.bytes(), "false"_ba);
        QVERIFY(ivan.registerRaw(way, 0, 1, 100).isEmpty());

        const Answer chunk = ivan.sendChunk(*upload, 0, 1, content);
        QVERIFY(refusedChunk(chunk));
        QCOMPARE(chunk.status, 403);
        // Without a token, or with an unknown one, the answer is 401. A known user who is not the
        // author gets 403, as in the check before. None of these attempts may count as a received
        // chunk.
        const Answer anonymous =
            Publisher(m_server.http(), QString())
                .sendParts(*upload, "PATCH", Publisher::chunkFields(*upload, 0, 1, content));
        QVERIFY(refusedChunk(anonymous));
        QCOMPARE(anonymous.status, 401);
        const Answer badToken =
            Publisher(m_server.http(), u"not-a-token"_s).sendChunk(*upload, 0, 1, content);
        QVERIFY(refusedChunk(badToken));
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 0);

        // The author's chunk has to be in before ivan tries to complete. Otherwise the completion
        // could be refused for a missing chunk, and the test would say nothing about who may
        // complete.
        QCOMPARE(anna.sendChunk(*upload, 0, 1, content).status, 200);
        const Answer stolen = ivan.complete(*upload, 1);
        QCOMPARE(stolen.status, 403);
        QCOMPARE(stolen.bytes(), "false"_ba);
        QCOMPARE(uploadState(upload->uploadId).value(u"completed"_s), QJsonValue(false));
        const Answer badTokenCompletion = Publisher(m_server.http(), u"not-a-token"_s).complete(*upload, 1);
        QCOMPARE(badTokenCompletion.status, 401);
        QCOMPARE(badTokenCompletion.bytes(), "false"_ba);
    }

    void badChunks_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        // Each row changes one part of an otherwise valid request, which sends chunk 1 of 2 with
        // 10 bytes. The valid numbers are 0 and 1, so 2 is already past the last.
        QTest::newRow("negative number") << "chunk_number"_ba
                                         << "-1"_ba << 400 << u"chunk_number_not_correct"_s;
        QTest::newRow("number past the last") << "chunk_number"_ba
                                              << "2"_ba << 400 << u"chunk_number_not_correct"_s;
        // Too large for 64 bits. It has to be refused as a number and must not wrap round to a
        // valid one.
        QTest::newRow("number that overflows")
            << "chunk_number"_ba
            << "99999999999999999999"_ba << 400 << u"chunk_number_not_correct"_s;
        QTest::newRow("number with an exponent") << "chunk_number"_ba
                                                 << "1e0"_ba << 400 << u"chunk_number_not_correct"_s;
        QTest::newRow("number with a blank") << "chunk_number"_ba
                                             << " 0"_ba << 400 << u"chunk_number_not_correct"_s;
        QTest::newRow("no number") << "chunk_number"_ba
                                   << "<absent>"_ba << 400 << u"chunk_number_not_correct"_s;
        QTest::newRow("wrong chunk count") << "chunks"_ba
                                           << "3"_ba << 400 << u"chunks_not_correct"_s;
        // Three bytes in place of ten. The hash sent along still belongs to the ten bytes and does
        // not match either, so this row also fixes that the size is reported before the hash.
        QTest::newRow("short chunk") << "chunk"_ba
                                     << "abc"_ba << 400 << u"chunk_size_not_correct"_s;
        QTest::newRow("no chunk") << "chunk"_ba
                                  << "<absent>"_ba << 400 << u"chunk_size_not_correct"_s;
        QTest::newRow("no hash") << "hashsum"_ba
                                 << "<absent>"_ba << 400 << u"hash_mismatch"_s;
        QTest::newRow("hex hash") << "hashsum"_ba
                                  << "00ff"_ba << 400 << u"hash_mismatch"_s;
        // A well-formed id of some other way. The upload is found by its id and key, and then the
        // remaining fields have to agree with what was declared when it was created.
        QTest::newRow("another way") << "way_id"_ba
                                     << "4e1f5cbe-0000-4000-8000-000000000000"_ba << 400
                                     << u"fields_not_matching"_s;
        QTest::newRow("another format") << "format"_ba
                                        << "webm"_ba << 400 << u"fields_not_matching"_s;
        QTest::newRow("another kind") << "select_content"_ba
                                      << "poster"_ba << 400 << u"fields_not_matching"_s;
        // The id is only looked up and must not be used as a path, so this gives the same answer
        // as an id that does not exist. A wrong key, in the next row, cannot be told apart from
        // it.
        QTest::newRow("upload id as a path") << "upload_id"_ba
                                             << "../../emulator.sqlite3"_ba << 404 << u"upload_not_found"_s;
        QTest::newRow("wrong key") << "file_key"_ba
                                   << "00000000000000000000000000000000"_ba << 404 << u"upload_not_found"_s;
    }

    void badChunks() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Publisher anna = author();
        // Created on first use, so that the rows share one way and a single row can still be run
        // alone. createRefused() uses the same way and does the same check.
        if (m_sharedWay.isEmpty())
            m_sharedWay = anna.createWay();
        const QByteArray content = mp4Bytes(kChunk + 10, 10);
        const auto upload = anna.startFile(m_sharedWay, u"preview"_s, u"mp4"_s, content.size());
        QVERIFY(upload);
        // The changes are made after chunkFields() has worked out the hash, so a replaced part
        // does not get a new hash to match it.
        const auto parts = withPart(Publisher::chunkFields(*upload, 1, 2, content.mid(kChunk)),
                                    field.toStdString(), value.toStdString());
        const Answer answer = anna.sendParts(*upload, "PATCH", parts);
        QCOMPARE(answer.status, status);
        QVERIFY(refusedChunk(answer));
        QCOMPARE(answer.json.value(u"code"_s).toString(), code);
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 0);
    }

    void createRefused_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("word");

        // An id that is unknown and an id of the wrong JSON type get the same 404.
        QTest::newRow("unknown way") << QJsonObject{{u"way_id"_s, u"0c7f5e9a-1111-4222-8333-444455556666"_s}}
                                     << 404 << "not_found"_ba;
        QTest::newRow("way id not a text") << QJsonObject{{u"way_id"_s, 7}} << 404 << "not_found"_ba;
        QTest::newRow("unknown kind")
            << QJsonObject{{u"select_content"_s, u"video"_s}} << 400 << "select_content_not_correct"_ba;
        QTest::newRow("format in capitals")
            << QJsonObject{{u"format"_s, u"MP4"_s}} << 400 << "format_not_supported"_ba;
        QTest::newRow("format as a path")
            << QJsonObject{{u"format"_s, u"mp4/../../x"_s}} << 400 << "format_not_supported"_ba;
        QTest::newRow("poster as a video")
            << QJsonObject{{u"select_content"_s, u"poster"_s}, {u"format"_s, u"mp4"_s}} << 400
            << "format_not_supported"_ba;
        QTest::newRow("empty file") << QJsonObject{{u"file_size"_s, 0}} << 400 << "size_not_correct"_ba;
        QTest::newRow("negative size") << QJsonObject{{u"file_size"_s, -1}} << 400 << "size_not_correct"_ba;
        // 0.1 MiB is 104857.6 bytes. The size has to come out as a whole number of bytes, because
        // the number and the lengths of the chunks are derived from it.
        QTest::newRow("size not in whole bytes")
            << QJsonObject{{u"file_size"_s, 0.1}} << 400 << "size_not_correct"_ba;
        QTest::newRow("size as a text")
            << QJsonObject{{u"file_size"_s, u"1"_s}} << 400 << "size_not_correct"_ba;
        // The limit of 4 GiB is 4096 MiB, so 4097 is one MiB over. A poster has a much lower limit
        // of its own, which the next row passes by one MiB.
        QTest::newRow("preview over 4 GiB")
            << QJsonObject{{u"file_size"_s, 4097}} << 400 << "size_not_correct"_ba;
        QTest::newRow("poster over 64 MiB")
            << QJsonObject{{u"select_content"_s, u"poster"_s}, {u"format"_s, u"webp"_s}, {u"file_size"_s, 65}}
            << 400 << "size_not_correct"_ba;
        QTest::newRow("no local link")
            << QJsonObject{{u"local_link"_s, QJsonValue()}} << 400 << "local_link_not_correct"_ba;
        QTest::newRow("time in another form")
            << QJsonObject{{u"time"_s, u"2:5"_s}} << 400 << "time_not_correct"_ba;
    }

    void createRefused() {
        QFETCH(QJsonObject, changes);
        QFETCH(int, status);
        QFETCH(QByteArray, word);
        const Publisher anna = author();
        if (m_sharedWay.isEmpty())
            m_sharedWay = anna.createWay();
        // A valid request, so that each row fails only for what it changes. Inserting a key that
        // is already there replaces its value.
        QJsonObject body{{u"way_id"_s, m_sharedWay},    {u"select_content"_s, u"preview"_s},
                         {u"format"_s, u"mp4"_s},       {u"file_size"_s, 1.5},
                         {u"local_link"_s, u"C:\\x"_s}, {u"time"_s, u"01:00"_s}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            body.insert(it.key(), it.value());
        const Answer answer = anna.createUpload(body);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.bytes(), "false"_ba);
        // The colon is part of the comparison, so the word has to match in full and not just be
        // the beginning of a longer one.
        QVERIFY2(QByteArray::fromStdString(answer.header("X-Refusal")).startsWith(QByteArray(word + ':')),
                 answer.header("X-Refusal").c_str());
    }

    void completionChecks() {
        const Publisher anna = author();
        // No signature is given, so the bytes do not begin as a WebP file does, though the upload
        // declares that format.
        const QByteArray notWebp = testBytes(1200, 13);
        const auto poster = anna.startFile(anna.createWay(), u"poster"_s, u"webp"_s, notWebp.size());
        QVERIFY(poster);
        // The chunk is accepted, since its size and hash are right. What kind of file it is gets
        // judged only at completion.
        QCOMPARE(anna.sendChunk(*poster, 0, 1, notWebp).status, 200);

        const Answer wrongCount = anna.complete(*poster, 2);
        QCOMPARE(wrongCount.status, 400);
        QCOMPARE(wrongCount.bytes(), "false"_ba);
        // A copy with another format, to show that the fields of a completion are compared with
        // the upload as those of a chunk are.
        CreatedUpload otherFormat = *poster;
        otherFormat.format = u"png"_s;
        QCOMPARE(anna.complete(otherFormat, 1).status, 400);
        // Nothing but a WebP file is served as one.
        const Answer notAnImage = anna.complete(*poster, 1);
        QCOMPARE(notAnImage.status, 400);
        QVERIFY(notAnImage.header("X-Refusal").rfind("content_not_correct", 0) == 0);
        // Three refused completions leave the upload open.
        QCOMPARE(uploadState(poster->uploadId).value(u"completed"_s), QJsonValue(false));
    }

    void publishedWayInFeed() {
        const Publisher anna = author();
        const Http http = m_server.http();
        // An address in Cyrillic, so the request that creates the way carries text outside ASCII.
        const QString way = anna.createWay({{u"street"_s, u"Казань, улица Баумана, 44"_s}});
        const QByteArray preview = mp4Bytes(4000, 21);
        const QByteArray poster = webpBytes(2500, 22);
        // The duration is given with the preview upload and is expected again in the feed tile
        // below, as the same text.
        const auto previewUpload = anna.startFile(way, u"preview"_s, u"mp4"_s, preview.size(), u"02:05"_s);
        QVERIFY(previewUpload);
        QCOMPARE(anna.sendAll(*previewUpload, preview).status, 200);
        QVERIFY(!feedTile(way)); // the poster is not in yet
        const auto posterUpload = anna.startFile(way, u"poster"_s, u"webp"_s, poster.size());
        QVERIFY(posterUpload);
        QCOMPARE(anna.sendAll(*posterUpload, poster).status, 200);

        // The way is listed once both files are complete; with the preview alone it was not.
        const auto tile = feedTile(way);
        QVERIFY(tile);
        QCOMPARE(http.get("/api/way/all").json.value(u"data"_s).toArray().first().toObject().value(u"uuid"_s),
                 QJsonValue(way)); // the newest
        QCOMPARE(tile->value(u"time"_s).toString(), u"02:05"_s);
        const QString origin = u"http://127.0.0.1:%1"_s.arg(m_server.port());
        const QString posterUrl = tile->value(u"poster"_s).toObject().value(u"poster_500"_s).toString();
        QVERIFY(posterUrl.startsWith(origin + u"/media/posters/"_s));
        // Cutting off the origin leaves the path that the test client asks for. The poster has to
        // come back whole and unchanged, under the WebP content type.
        const Answer served = http.get(posterUrl.mid(origin.size()).toStdString());
        QCOMPARE(served.status, 200);
        QCOMPARE(served.header("Content-Type"), std::string("image/webp"));
        QCOMPARE(served.bytes(), poster);

        const QJsonObject page =
            http.post("/api/way/get", {{u"lorvan_uuid"_s, way}}).json.value(u"data"_s).toObject();
        const QString previewUrl = page.value(u"preview"_s).toObject().value(u"file"_s).toString();
        QVERIFY(previewUrl.startsWith(origin + u"/media/previews/"_s));
        // A range from the middle of the 4000-byte preview, as a player asks for when it seeks.
        // 1000-1999 includes both ends and is 1000 bytes long.
        const Answer played =
            http.get(previewUrl.mid(origin.size()).toStdString(), {{"Range", "bytes=1000-1999"}});
        QCOMPARE(played.status, 206);
        QCOMPARE(played.header("Content-Type"), std::string("video/mp4"));
        QCOMPARE(played.bytes(), preview.mid(1000, 1000));
        // The author's profile, asked for with id -1 and her own token, has to list the way too.
        QVERIFY(http.get("/api/user/profile?id=-1", Http::token(m_anna)).bytes().contains(way.toUtf8()));

        // A published way's files stay as they are.
        const Answer again = anna.createUpload({{u"way_id"_s, way},
                                                {u"select_content"_s, u"poster"_s},
                                                {u"format"_s, u"webp"_s},
                                                {u"file_size"_s, 0.5},
                                                {u"local_link"_s, u"x"_s}});
        QCOMPARE(again.status, 409);
    }

    void imagePreviewIsItsOwnPoster() {
        const Publisher anna = author();
        const QString way = anna.createWay({{u"type"_s, QJsonArray{u"Image"_s}}});
        // The bytes at the front are the start of a JPEG file, so that the content passes the
        // check at completion.
        const QByteArray image = testBytes(1800, 23, "\xff\xd8\xff\xe0"_ba);
        const auto upload = anna.startFile(way, u"preview"_s, u"jpg"_s, image.size());
        QVERIFY(upload);
        QCOMPARE(anna.sendAll(*upload, image).status, 200);
        const auto tile = feedTile(way);
        QVERIFY(tile);
        // No poster was sent, yet the way is listed: the image itself is served as the poster. The
        // way page then has no preview entry at all.
        QVERIFY(tile->value(u"poster"_s).toObject().value(u"poster_500"_s).toString().endsWith(u".jpg"_s));
        const QJsonObject page =
            m_server.http().post("/api/way/get", {{u"lorvan_uuid"_s, way}}).json.value(u"data"_s).toObject();
        QVERIFY(!page.contains(u"preview"_s));
    }

    // Refused once the declared length is read, before any of the body is.
    void chunkBodyLimit() {
        // The declared length is 22020096 bytes, which is 21 MiB. No byte of the body follows, so
        // a server that waited for it would give no answer within the 30 seconds that the helper
        // allows.
        const QByteArray head = "PATCH /api/way/upload/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "multipart/form-data; boundary=x\r\nContent-Length: 22020096\r\n\r\n"_ba;
        const QByteArray answer = answerToHeadAlone(m_server.port(), head);
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.constData());

        // Creating keeps the common limit.
        const Answer big = m_server.http().postRaw(
            "/api/way/upload/", R"({"local_link":")" + std::string(2 * 1024 * 1024, 'a') + R"("})",
            "application/json", Http::token(m_anna));
        // The JSON body is a little over 2 MiB, because the quotes and the field name come on top
        // of the text. That is well below the size of a chunk request, so the larger allowance
        // must not apply to this method.
        QCOMPARE(big.status, 413);
    }

    void faults() {
        const Publisher anna = author();
        const Http http = m_server.http();
        const QByteArray content = mp4Bytes(kChunk + 50, 30);
        const auto upload = anna.startFile(anna.createWay(), u"preview"_s, u"mp4"_s, content.size());
        QVERIFY(upload);
        const QByteArray first = content.left(kChunk);
        const QByteArray second = content.mid(kChunk);

        // With a count of 2 the fault meets the next two chunk requests and is then used up, so
        // the third attempt with the same chunk succeeds. The method keeps the completion, sent by
        // PUT, out of it.
        QCOMPARE(http.post("/__emulator/faults", {{u"path_prefix"_s, u"/api/way/upload/"_s},
                                                  {u"method"_s, u"PATCH"_s},
                                                  {u"count"_s, 2},
                                                  {u"refuse_chunk"_s, true}})
                     .status,
                 200);
        for (int i = 0; i < 2; ++i) {
            const Answer refused = anna.sendChunk(*upload, 0, 2, first);
            QVERIFY(refusedChunk(refused));
            QCOMPARE(refused.json.value(u"code"_s).toString(), u"fault"_s);
        }
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 0);
        QCOMPARE(anna.sendChunk(*upload, 0, 2, first).json.value(u"data"_s).toString(), u"True"_s);

        // Without a count a fault is used once. The next fault can therefore be set without
        // clearing this one.
        http.post("/__emulator/faults", {{u"path_prefix"_s, u"/api/way/upload/"_s}, {u"status"_s, 503}});
        QCOMPARE(anna.sendChunk(*upload, 1, 2, second).status, 503);

        http.post("/__emulator/faults", {{u"path_prefix"_s, u"/api/way/upload/"_s}, {u"drop"_s, true}});
        const Answer dropped = anna.sendChunk(*upload, 1, 2, second);
        QVERIFY(!dropped.answered());
        // The connection was dropped before the chunk was handled, so only the first chunk counts
        // as received.
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 1);

        // Stored, but the answer never comes: the client sends the chunk again.
        http.post("/__emulator/faults",
                  {{u"path_prefix"_s, u"/api/way/upload/"_s}, {u"drop"_s, true}, {u"after"_s, true}});
        // With "after" the request is carried out and only the answer is lost. The client sees the
        // same as in the case before, but the count is now 2, and sending the chunk again must be
        // harmless.
        QVERIFY(!anna.sendChunk(*upload, 1, 2, second).answered());
        QCOMPARE(uploadState(upload->uploadId).value(u"received"_s).toInt(), 2);
        QCOMPARE(anna.sendChunk(*upload, 1, 2, second).status, 200);

        http.post("/__emulator/faults",
                  {{u"path_prefix"_s, u"/api/way/upload/"_s}, {u"method"_s, u"PUT"_s}, {u"delay_ms"_s, 300}});
        // Started just before the request, so the time measured includes the delay of 300 ms. The
        // completion itself still succeeds.
        QElapsedTimer stalled;
        stalled.start();
        const Answer completed = anna.complete(*upload, 2);
        QVERIFY(stalled.elapsed() >= 300);
        QCOMPARE(completed.status, 200);
        QCOMPARE(uploadState(upload->uploadId).value(u"sha256"_s).toString(), hexSha256(content));
        // Each fault was used up by the requests above, so none is left to meet a later request.
        QVERIFY(http.get("/__emulator/faults").json.value(u"faults"_s).toArray().isEmpty());
    }

    // An author who starts files again and again leaves at most one unfinished upload per file and
    // a bounded number in all; what is discarded leaves nothing on disk.
    void unfinishedUploadsAreBounded() {
        // An author of her own, so that uploads left open by the other tests do not count towards
        // her limit.
        const Publisher olga(m_server.http(), m_server.createUser(u"olga"_s));
        const QString way = olga.createWay();
        const QByteArray content = webpBytes(kChunk + 1, 50);
        const auto first = olga.startFile(way, u"poster"_s, u"webp"_s, content.size());
        QVERIFY(first);
        QCOMPARE(olga.sendChunk(*first, 0, 2, content.left(kChunk)).status, 200);
        const QString firstPart = m_server.dataDir() + u"/uploads/"_s + first->uploadId + u".part"_s;
        QVERIFY(QFile::exists(firstPart));
        // The same way and the same kind of file again: the earlier unfinished upload is replaced.
        // Its partial file has to go with it, and its id is no longer known.
        const auto second = olga.startFile(way, u"poster"_s, u"webp"_s, content.size());
        QVERIFY(second);
        QVERIFY(!QFile::exists(firstPart));
        QCOMPARE(olga.sendChunk(*first, 1, 2, content.mid(kChunk)).json.value(u"code"_s).toString(),
                 u"upload_not_found"_s);

        // Together with the second upload that makes 33 open ones, one more than are kept. The
        // oldest is given up, and that is the second, as the next check shows.
        for (int i = 0; i < 32; ++i)
            QVERIFY(olga.startFile(olga.createWay(), u"poster"_s, u"webp"_s, 100));
        const Answer evicted = olga.sendChunk(*second, 0, 2, content.left(kChunk));
        QCOMPARE(evicted.json.value(u"code"_s).toString(), u"upload_not_found"_s);
        int open = 0;
        for (const auto &upload :
             m_server.http().get("/__emulator/uploads").json.value(u"uploads"_s).toArray())
            open += upload.toObject().value(u"username"_s) == u"olga"_s ? 1 : 0;
        // Exactly 32: the limit is reached but not passed, and only one upload was given up for
        // it.
        QCOMPARE(open, 32);
    }

    void uploadsSurviveARestart() {
        QTemporaryDir folder;
        const QByteArray content = mp4Bytes(kChunk + 20, 51);
        std::optional<CreatedUpload> upload;
        // Declared outside the block, since the token and the upload have to outlive the first
        // server and be used with the second.
        QString token;
        {
            // The block ends the first server before another one opens the same folder. One chunk
            // is stored at that point and the other has not been sent.
            TestServer before(folder.path());
            QVERIFY(before.start());
            token = before.createUser(u"sven"_s);
            const Publisher sven(before.http(), token);
            upload = sven.startFile(sven.createWay(), u"preview"_s, u"mp4"_s, content.size());
            QVERIFY(upload);
            QCOMPARE(sven.sendChunk(*upload, 0, 2, content.left(kChunk)).status, 200);
        }
        TestServer after(folder.path());
        QVERIFY(after.start());
        const Publisher sven(after.http(), token);
        // Only the missing chunk is sent. The completion succeeds if the new server still knows
        // the token, the upload and the chunk stored before the restart.
        QCOMPARE(sven.sendChunk(*upload, 1, 2, content.mid(kChunk)).status, 200);
        QCOMPARE(sven.complete(*upload, 2).status, 200);
        // The folder is new and has had a single upload, so the first entry is the one looked for.
        const QJsonArray uploads = after.http().get("/__emulator/uploads").json.value(u"uploads"_s).toArray();
        QCOMPARE(uploads.first().toObject().value(u"sha256"_s).toString(), hexSha256(content));
    }

    void faultFieldsAreChecked() {
        // A text in place of a boolean, and a number in place of one. Each has to be refused as a
        // whole: the valid "drop" next to the wrong "after" must not be installed by itself, as
        // the empty list below shows.
        for (const QJsonObject &fault :
             {QJsonObject{{u"after"_s, u"yes"_s}, {u"drop"_s, true}}, QJsonObject{{u"refuse_chunk"_s, 1}}}) {
            QCOMPARE(m_server.http().post("/__emulator/faults", fault).status, 400);
        }
        QVERIFY(m_server.http().get("/__emulator/faults").json.value(u"faults"_s).toArray().isEmpty());
    }

    void journalShowsChunkFields() {
        const Publisher anna = author();
        const QByteArray content = webpBytes(900, 31);
        const auto upload = anna.startFile(anna.createWay(), u"poster"_s, u"webp"_s, content.size());
        QVERIFY(upload);
        // Creating the way and the upload has already filled the journal. It is cleared here so
        // that the chunk is the one entry left to find.
        m_server.http().del("/__emulator/requests");
        QCOMPARE(anna.sendChunk(*upload, 0, 1, content).status, 200);
        const QJsonArray entries = m_server.http()
                                       .get("/__emulator/requests?path_prefix=/api/way/upload/")
                                       .json.value(u"requests"_s)
                                       .toArray();
        QCOMPARE(entries.size(), 1);
        const QJsonObject form = entries.first().toObject().value(u"form"_s).toObject();
        QCOMPARE(form.value(u"chunk_number"_s).toString(), u"0"_s);
        QCOMPARE(form.value(u"hashsum"_s).toString(), base64Sha256(content));
        // The journal describes the chunk by its file name and size. The other parts appear as the
        // text that was sent.
        QCOMPARE(form.value(u"chunk"_s).toObject().value(u"filename"_s).toString(), u"chunk_0"_s);
        QCOMPARE(form.value(u"chunk"_s).toObject().value(u"size"_s).toInt(), 900);
    }

private:
    Publisher author() const { return Publisher(m_server.http(), m_anna); }

    // Reads the emulator's own listing, which shows the server's view and not what the client was
    // told. An unknown id gives an empty object.
    QJsonObject uploadState(const QString &uploadId) {
        const QJsonArray uploads =
            m_server.http().get("/__emulator/uploads").json.value(u"uploads"_s).toArray();
        for (const auto &upload : uploads) {
            if (upload.toObject().value(u"upload_id"_s).toString() == uploadId)
                return upload.toObject();
        }
        return {};
    }

    // Asks for the feed without a token, so it sees what any visitor would. Nothing is returned
    // when the way is not listed, which the tests use to show that it is not published yet.
    std::optional<QJsonObject> feedTile(const QString &way) {
        for (const auto &tile : m_server.http().get("/api/way/all").json.value(u"data"_s).toArray()) {
            if (tile.toObject().value(u"uuid"_s).toString() == way)
                return tile.toObject();
        }
        return std::nullopt;
    }

    TestServer m_server;
    QString m_anna;
    QString m_ivan;
    // Empty until a data-driven test needs it; it then stays for the rows that follow.
    QString m_sharedWay;
};

static TestRegistration registerTest("uploads", [] { return new TstUploads; });

#include "tst_uploads.moc"
