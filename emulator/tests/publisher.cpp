/*
 * Drives the publishing endpoints from the author's side and makes the file contents to send. A
 * way is created from a form first, and its id then goes into each upload: startFile opens a
 * preview or poster, while a raw file is registered by registerRaw before startRaw opens it. The
 * resulting CreatedUpload carries the ids and the raw flag that later pick the endpoint, chunk
 * size and form fields. Chunks go out as PATCH and the completion as PUT, both as multipart
 * bodies, and sendAll runs them in that order.
 */
#include "publisher.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

// The generator is seeded explicitly, so the same size, seed and head give the same bytes on each
// run, and a test can rebuild the content instead of keeping it.
QByteArray testBytes(qsizetype size, quint32 seed, const QByteArray &head) {
    QByteArray bytes(size, '\0');
    QRandomGenerator random(seed);
    // Fills whole 4-byte words only; the bound i + 4 <= size keeps memcpy inside the array. For
    // size 10 it writes at 0 and 4 and leaves bytes 8 and 9 to the next loop.
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 word = random.generate();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    for (qsizetype i = size - size % 4; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    // Both lengths are cut to size, so the replacement swaps equal lengths and the result keeps
    // exactly size bytes, even when size is shorter than head.
    bytes.replace(0, std::min(size, head.size()), head.left(size));
    return bytes;
}

// The _ba literal knows its own length, so the zero bytes inside the head do not end it early.
QByteArray webpBytes(qsizetype size, quint32 seed) {
    return testBytes(size, seed, "RIFF\x10\x00\x00\x00WEBPVP8 "_ba);
}

QByteArray mp4Bytes(qsizetype size, quint32 seed) {
    // The length 12 is needed because the head starts with a zero byte, where a plain C string
    // would end. The literal is split after \x20 because the f of ftyp is a hex digit and would
    // otherwise join the escape.
    return testBytes(size, seed,
                     QByteArray("\x00\x00\x00\x20"
                                "ftypisom",
                                12));
}

// The 32-byte digest becomes 44 characters of Base64. chunkFields sends this form as hashsum when
// it is given no hash.
QString base64Sha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

QString hexSha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Values are appended by length, so binary chunks with zero bytes survive. Names and filenames go
// in unescaped and must hold no quotes or line breaks, and the boundary must not occur in any
// value.
std::string multipartBody(const std::vector<FormPart> &parts, const std::string &boundary) {
    std::string body;
    for (const FormPart &part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.filename.empty())
            body += "; filename=\"" + part.filename + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    // The closing delimiter differs from the others by its two trailing hyphens; with no parts it
    // is the whole body.
    return body + "--" + boundary + "--\r\n";
}

QJsonObject Publisher::wayForm(const QJsonObject &changes) {
    QJsonObject form{
        {u"type"_s, QJsonArray{u"Video"_s}},
        {u"geo"_s, u"37.6173 55.7558"_s},
        {u"street"_s, u"Москва, Тверская улица, 13"_s},
        {u"season"_s, QJsonArray{u"Зима"_s}},
        {u"fps"_s, QJsonArray{u"29.97"_s}},
        {u"resolution"_s, QJsonArray{u"4K"_s}},
        {u"weather"_s, QJsonArray{u"Снег"_s, u"метель"_s}},
        {u"height"_s, QJsonArray{u"160"_s}},
        {u"timeOfDay"_s, QJsonArray{u"Ночь"_s}},
        {u"place"_s, QJsonArray{u"Город"_s}},
        {u"task"_s, u"Проезд без остановок"_s},
        {u"extra"_s, QJsonValue()},
        {u"comment"_s, u"Для клиента"_s},
        {u"local_link"_s, u"C:\\Users\\anna\\Videos\\20240517_143012.mp4"_s},
        {u"date_record"_s, u"2024-05-17 14:30:12.000"_s},
    };
    // insert overwrites a key that exists and adds one that does not. A null in changes therefore
    // sends the key with null; to leave a key out, remove it from the returned object.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        form.insert(it.key(), it.value());
    return form;
}

Answer Publisher::addWay(const QJsonObject &body) const {
    return m_http.post("/api/way/add", body, auth());
}

// Folds every kind of failure into an empty string. A test that needs the status or the error body
// should call addWay itself.
QString Publisher::createWay(const QJsonObject &changes) const {
    const Answer answer = addWay(wayForm(changes));
    const QJsonValue data = answer.json.value(u"data"_s);
    return answer.status == 200 && data.isString() ? data.toString() : QString();
}

Answer Publisher::createUpload(const QJsonObject &body) const {
    return m_http.post("/api/way/upload/", body, auth());
}

Answer Publisher::createRawUpload(const QJsonObject &body) const {
    return m_http.post("/api/way/raw-upload/", body, auth());
}

std::optional<CreatedUpload> Publisher::startFile(const QString &way, const QString &kind,
                                                  const QString &format, qsizetype size,
                                                  const QJsonValue &time) const {
    // Kept in the returned upload as well, because complete sends the same local_link again.
    const QString link = u"C:\\Users\\anna\\AppData\\Local\\Temp\\lorvans\\file."_s + format;
    // file_size is in mebibytes, and the cast to double keeps the fraction: 3000 bytes give about
    // 0.00286, where integer division would give 0.
    const Answer answer = createUpload({{u"way_id"_s, way},
                                        {u"select_content"_s, kind},
                                        {u"format"_s, format},
                                        {u"file_size"_s, double(size) / 1024 / 1024},
                                        {u"local_link"_s, link},
                                        {u"time"_s, time}});
    if (answer.status != 200 || !answer.json.value(u"upload_id"_s).isString())
        return std::nullopt;
    return CreatedUpload{false,
                         answer.json.value(u"upload_id"_s).toString(),
                         answer.json.value(u"file_key"_s).toString(),
                         way,
                         QString(),
                         kind,
                         format,
                         link};
}

// Announces the raw file without opening an upload. The id returned here is what startRaw needs,
// so this call comes first; a refusal or a raw_id that is not a string gives an empty id.
QString Publisher::registerRaw(const QString &way, int index, int count, qsizetype size,
                               const QString &localLink) const {
    const Answer answer = createUpload({{u"way_id"_s, way},
                                        {u"select_content"_s, u"raw"_s},
                                        {u"select_id"_s, index},
                                        {u"raw_count"_s, count},
                                        {u"format"_s, u"MP4"_s},
                                        {u"file_size"_s, double(size) / 1024 / 1024},
                                        {u"local_link"_s, localLink}});
    return answer.status == 200 ? answer.json.value(u"raw_id"_s).toString() : QString();
}

std::optional<CreatedUpload> Publisher::startRaw(const QString &way, const QString &rawId) const {
    const Answer answer = createRawUpload({{u"way_id"_s, way},
                                           {u"raw_id"_s, rawId},
                                           {u"select_content"_s, u"raw"_s},
                                           {u"metadata"_s, u"=== MetaData ===\nContainer: mp4"_s}});
    if (answer.status != 200 || !answer.json.value(u"upload_id"_s).isString())
        return std::nullopt;
    // Format and link stay empty because chunkFields and complete leave both out for raw uploads.
    return CreatedUpload{true,
                         answer.json.value(u"upload_id"_s).toString(),
                         answer.json.value(u"file_key"_s).toString(),
                         way,
                         rawId,
                         u"raw"_s,
                         QString(),
                         QString()};
}

std::vector<FormPart> Publisher::chunkFields(const CreatedUpload &upload, qsizetype number, qsizetype chunks,
                                             const QByteArray &bytes, const QString &hash) {
    // A hash passed in goes out unchanged, which lets a test send a wrong checksum on purpose.
    const std::string sum = (hash.isEmpty() ? base64Sha256(bytes) : hash).toStdString();
    // The filename on the chunk part makes multipartBody write it as a file; the other parts have
    // none and become plain fields.
    std::vector<FormPart> parts{
        {"upload_id", upload.uploadId.toStdString(), {}},
        {"file_key", upload.fileKey.toStdString(), {}},
        {"chunk_number", std::to_string(number), {}},
        {"chunks", std::to_string(chunks), {}},
        {"chunk", bytes.toStdString(), "chunk_" + std::to_string(number)},
    };
    if (upload.raw) {
        parts.push_back({"way_id", upload.wayId.toStdString(), {}});
        parts.push_back({"raw_id", upload.rawId.toStdString(), {}});
    } else {
        parts.push_back({"select_content", upload.kind.toStdString(), {}});
        parts.push_back({"way_id", upload.wayId.toStdString(), {}});
        parts.push_back({"format", upload.format.toStdString(), {}});
    }
    parts.push_back({"hashsum", sum, {}});
    return parts;
}

Answer Publisher::sendParts(const CreatedUpload &upload, const char *method,
                            const std::vector<FormPart> &parts) const {
    // Fixed text, so content that happens to contain it would split the body in the wrong place.
    const std::string boundary = "----lorvans-test-boundary-7d2f";
    return m_http.send(method, upload.raw ? "/api/way/raw-upload/" : "/api/way/upload/",
                       multipartBody(parts, boundary), "multipart/form-data; boundary=" + boundary, auth());
}

Answer Publisher::sendChunk(const CreatedUpload &upload, qsizetype number, qsizetype chunks,
                            const QByteArray &bytes, const QString &hash) const {
    return sendParts(upload, "PATCH", chunkFields(upload, number, chunks, bytes, hash));
}

// Sends the chunk count again but no chunk number or checksum. Files other than raw ones also
// repeat their local link here.
Answer Publisher::complete(const CreatedUpload &upload, qsizetype chunks) const {
    std::vector<FormPart> parts{
        {"upload_id", upload.uploadId.toStdString(), {}},
        {"file_key", upload.fileKey.toStdString(), {}},
        {"chunks", std::to_string(chunks), {}},
    };
    if (upload.raw) {
        parts.push_back({"way_id", upload.wayId.toStdString(), {}});
        parts.push_back({"raw_id", upload.rawId.toStdString(), {}});
    } else {
        parts.push_back({"select_content", upload.kind.toStdString(), {}});
        parts.push_back({"way_id", upload.wayId.toStdString(), {}});
        parts.push_back({"format", upload.format.toStdString(), {}});
        parts.push_back({"local_link", upload.localLink.toStdString(), {}});
    }
    return sendParts(upload, "PUT", parts);
}

// Division rounded up. With 5 MiB chunks, 3000 bytes make 1 chunk, 5242881 bytes make 2, and 0
// bytes make 0.
qsizetype Publisher::chunkCount(const CreatedUpload &upload, qsizetype size) {
    return (size + chunkSize(upload) - 1) / chunkSize(upload);
}

// Numbers chunks from 0 and stops at the first one that fails, returning that chunk's answer
// without completing. Empty content has no chunks and goes straight to the completion.
Answer Publisher::sendAll(const CreatedUpload &upload, const QByteArray &content) const {
    const qsizetype chunks = chunkCount(upload, content.size());
    for (qsizetype i = 0; i < chunks; ++i) {
        // mid shortens the last piece to what is left, so the final chunk needs no case of its
        // own.
        const Answer answer =
            sendChunk(upload, i, chunks, content.mid(i * chunkSize(upload), chunkSize(upload)));
        // A refusal is told by the body, so the status alone does not show that a chunk was taken.
        if (answer.status != 200 || refusedChunk(answer))
            return answer;
    }
    return complete(upload, chunks);
}

// Opens both uploads before sending any bytes. A failure after createWay returns an empty string,
// but the way already created stays on the server.
QString Publisher::publishedWay(const QJsonObject &changes) const {
    const QString way = createWay(changes);
    if (way.isEmpty())
        return QString();
    // Both sizes are far below one chunk, so each file is sent as a single PATCH followed by its
    // PUT.
    const QByteArray preview = mp4Bytes(3000, 11);
    const QByteArray poster = webpBytes(2000, 12);
    const auto previewUpload = startFile(way, u"preview"_s, u"mp4"_s, preview.size(), u"02:05"_s);
    const auto posterUpload = startFile(way, u"poster"_s, u"webp"_s, poster.size());
    if (!previewUpload || !posterUpload || sendAll(*previewUpload, preview).status != 200 ||
        sendAll(*posterUpload, poster).status != 200)
        return QString();
    return way;
}
