// Files of a way: the preview and the poster over /way/upload/, which also registers raw files,
// and the raw files' contents over /way/raw-upload/. Each is created, sent in chunks that carry
// their SHA-256, and completed.
//
// Creating and completing answer a bare JSON false when refused, the one answer the client reads
// as a failure of those steps (any object would count as success); the reason is in X-Refusal.
// A chunk is refused with data "False", which makes the client send it again.
#include "crypto.h"
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "options.h"
#include "router.h"
#include "uploadstore.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Handles a way's file uploads as three separate requests: create checks the JSON and records the
// upload, PATCH takes the numbered chunks in whatever order they come, and PUT completes. Nothing
// is held in memory between requests, so the client repeats the upload's ids and fields each time
// and they are compared with the stored record. Previews and posters are created directly, while a
// raw file is first registered on its way and gets an upload of its own later. Completion moves
// the upload to its final name and, in the same transaction, points the way's rows at it.
constexpr std::int64_t kUploadMiB = 1024 * 1024;
constexpr std::int64_t kPreviewChunk = 5 * kUploadMiB;
// Each chunk size is copied into the upload when it is created, and later checks use the stored
// value, so changing a constant affects only new uploads. A 40 MiB raw file comes as chunks of 15,
// 15 and 10 MiB.
constexpr std::int64_t kRawChunk = 15 * kUploadMiB;
// 4096 MiB is 2^32 bytes, one more than 32 bits can hold, so sizes stay in std::int64_t
// throughout.
constexpr std::int64_t kMaxPreview = 4096 * kUploadMiB;
constexpr std::int64_t kMaxPoster = 64 * kUploadMiB;
constexpr std::int64_t kMaxRaw = 256 * 1024 * kUploadMiB;
constexpr int kMaxRawFilesPerWay = 100;
// Compared with QString::size(), so it counts UTF-16 units rather than bytes.
constexpr qsizetype kMaxLocalLink = 4096;
constexpr qsizetype kMaxMetadata = 64 * 1024;

// The match is exact and case-sensitive: "jpg" passes, "JPG" and ".jpg" do not. applyFile and
// completeUpload also use it to tell an image preview from a video.
bool isImageFormat(const QString &format) {
    static const QSet<QString> images{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s};
    return images.contains(format);
}

// What the server takes as the preview: the converted video, or an image that is its own poster.
bool isPreviewFormat(const QString &format) {
    return isImageFormat(format) || format == u"mp4" || format == u"webm";
}

// Whether the file starts the way files of its format do, so nothing else is served under its type.
bool looksLike(const QString &format, const QByteArray &head) {
    // A RIFF file has its length in bytes 4 to 7, so those are skipped and the "WEBP" tag is read
    // at offset 8. This needs 12 bytes, which the 16 that completeUpload passes cover.
    if (format == u"webp")
        return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
    if (format == u"png")
        return head.startsWith("\x89PNG\r\n\x1a\n");
    if (format == u"jpg" || format == u"jpeg")
        return head.startsWith("\xff\xd8\xff");
    // An MP4 opens with a four-byte box length that varies from file to file, so only the "ftyp"
    // tag after it is compared.
    if (format == u"mp4")
        return head.mid(4, 4) == "ftyp";
    // These four bytes are the EBML mark that Matroska files share with WebM, so the check tells
    // the container family and not the exact type.
    if (format == u"webm")
        return head.startsWith("\x1a\x45\xdf\xa3");
    // A format without a signature above counts as a mismatch. A format newly allowed in
    // isPreviewFormat or isImageFormat needs a branch here too, or its uploads would take every
    // chunk and then fail at completion.
    return false;
}

// For the create and complete steps only; chunks use chunkRefusal. The body stays a bare false
// whatever the status, and the header joins the fixed word and the explanation, as in "not_found:
// no way with this way_id".
Reply uploadRefusal(int status, const char *word, const QString &explanation) {
    Reply reply{status, QJsonValue(false)};
    reply.headers.emplace_back("X-Refusal", std::string(word) + ": " + explanation.toStdString());
    // HTTP requires a 401 answer to name the scheme the client should sign in with.
    if (status == 401)
        reply.headers.emplace_back("WWW-Authenticate", "Token");
    return reply;
}

// "data" is the text "False", not a JSON boolean, and mirrors the text "True" that putChunk sends
// on success.
Reply chunkRefusal(int status, const char *code, const QString &detail) {
    return {status, QJsonObject{{u"log"_s, u""_s},
                                {u"data"_s, u"False"_s},
                                {u"detail"_s, detail},
                                {u"code"_s, QString::fromLatin1(code)}}};
}

// Meant for calls without a viewer: it separates a token that was sent but not accepted from every
// other case, which reads as no credentials given.
QString signInProblem(const ApiCall &call) {
    return call.tokenState == u"invalid" ? u"Invalid token."_s
                                         : u"Authentication credentials were not provided."_s;
}

// Refuses blank text as well as control characters, so a path holding a line break, a tab or a NUL
// does not pass. The text itself is not trimmed, only tested.
bool plainText(const QString &text, qsizetype maxLength) {
    if (text.trimmed().isEmpty() || text.size() > maxLength)
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A way as the upload endpoints check it.
struct WayTarget {
    std::int64_t id = 0;
    QString uuid;
    // Compared with the viewer's id before a create request changes anything.
    std::int64_t authorId = 0;
    bool published = false;
};

// The way the client names, unless it is unknown or gone; every id is looked up, never used as a path.
std::optional<WayTarget> wayOf(Database &db, const QJsonValue &uuid) {
    if (!uuid.isString())
        return std::nullopt;
    // The join drops ways whose author's account is deleted, so they answer 404 just like an
    // unknown uuid.
    auto row = db.prepare("SELECT w.id, w.uuid, w.user_id, w.published FROM ways w JOIN users u ON "
                          "u.id = w.user_id WHERE w.uuid = ?1 AND u.deleted_at IS NULL");
    row.with(uuid.toString());
    if (!row.next())
        return std::nullopt;
    return WayTarget{row.integer(0), row.text(1), row.integer(2), row.integer(3) != 0};
}

// The JSON body of a create request, or the refusal.
std::optional<QJsonObject> uploadJsonBody(const ApiCall &call, Reply *refused) {
    const std::string type = call.request.get_header_value("Content-Type");
    // Only the start is compared, so "application/json; charset=utf-8" passes. A request with no
    // Content-Type gives an empty text and is refused with 415.
    if (type.rfind("application/json", 0) != 0) {
        *refused = uploadRefusal(415, "data_not_correct", u"the body must be JSON"_s);
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(call.request.body));
    if (!document.isObject()) {
        *refused = uploadRefusal(400, "data_not_correct", u"the body must be a JSON object"_s);
        return std::nullopt;
    }
    return document.object();
}

// The size in bytes from a size in MiB, which must be exact: the length divided by 1048576.
std::optional<std::int64_t> bytesFromMiB(const QJsonValue &value, std::int64_t maximum) {
    if (!value.isDouble())
        return std::nullopt;
    // Dividing by 1048576, a power of two, loses nothing in a double at these sizes, so
    // multiplying gives the byte count back exactly: 1.5 becomes 1572864. A client that rounds its
    // quotient usually gets a fraction of a byte here and is refused.
    const double bytes = value.toDouble() * double(kUploadMiB);
    // The range is tested before the conversion below, because converting a double that does not
    // fit the integer type is undefined. Zero passes; createUpload refuses it itself, registerRaw
    // accepts it.
    if (!std::isfinite(bytes) || bytes < 0 || bytes > double(maximum) || std::floor(bytes) != bytes)
        return std::nullopt;
    return std::int64_t(bytes);
}

std::optional<int> wholeNumber(const QJsonValue &value, int low, int high) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Both ends are allowed. 3.0 gives 3, 3.5 gives nothing, and the range test keeps the cast to
    // int defined.
    if (number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return int(number);
}

// The client needs chunks and chunk_size to cut the file, since putChunk accepts only that count
// and those lengths. It must also keep upload_id and file_key, which together find the upload
// later.
QJsonObject createdAnswer(const UploadRecord &upload) {
    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"created"_s},
        {u"upload_id"_s, upload.uuid},
        {u"file_key"_s, upload.fileKey},
        {u"way_id"_s, upload.wayUuid},
        {u"chunks"_s, double(upload.chunks)},
        {u"chunk_size"_s, double(upload.chunkSize)},
    };
    // Raw uploads are told apart by raw_id and the others by select_content, the same fields that
    // sameFile expects back.
    if (upload.kind == u"raw")
        answer.insert(u"raw_id"_s, upload.rawUuid);
    else
        answer.insert(u"select_content"_s, upload.kind);
    return answer;
}

UploadStore storeOf(ApiCall &call) {
    return UploadStore(call.context.db, call.context.media, call.context.options.dataDir + u"/uploads"_s);
}

// A raw file named by the author while the way is created; its content comes later. Registering the
// same index again updates it, so a retried registration makes no second file.
Reply registerRaw(ApiCall &call, const WayTarget &way, const QJsonObject &body) {
    // Relies on createUpload having checked that the viewer is the way's author.
    Database &db = call.context.db;
    const auto index = wholeNumber(body.value(u"select_id"_s), 0, kMaxRawFilesPerWay - 1);
    const auto count = wholeNumber(body.value(u"raw_count"_s), 1, kMaxRawFilesPerWay);
    // select_id counts from 0, so with a raw_count of 3 the valid values are 0, 1 and 2. raw_count
    // is used only for this test and is not stored.
    if (!index || !count || *index >= *count)
        return uploadRefusal(400, "raw_index_not_correct",
                             u"select_id must be below raw_count, at most 100"_s);
    static const QRegularExpression extension(u"^[A-Za-z0-9]{0,16}$"_s);
    if (!body.value(u"format"_s).isString() ||
        !extension.match(body.value(u"format"_s).toString()).hasMatch())
        return uploadRefusal(400, "format_not_correct", u"format must be a file extension"_s);
    const auto size = bytesFromMiB(body.value(u"file_size"_s), kMaxRaw);
    if (!size)
        return uploadRefusal(400, "size_not_correct",
                             u"file_size must be the exact size in MiB, at most 256 GiB"_s);
    const QJsonValue link = body.value(u"local_link"_s);
    if (!link.isString() || !plainText(link.toString(), kMaxLocalLink))
        return uploadRefusal(400, "local_link_not_correct", u"local_link must be a path"_s);

    // The way and the position together identify a registration, which is what lets a repeated
    // request find its earlier row and return the same raw_id.
    auto existing = db.prepare("SELECT uuid FROM raw_files WHERE way_id = ?1 AND position = ?2");
    existing.with(way.id, *index);
    QString rawUuid;
    if (existing.next()) {
        rawUuid = existing.text(0);
        // "file IS NULL" keeps a raw file whose content has arrived as it is: the update then
        // changes no row, yet the client still gets the existing raw_id.
        db.prepare("UPDATE raw_files SET size = ?3, local_link = ?4 WHERE way_id = ?1 AND position = ?2 "
                   "AND file IS NULL")
            .with(way.id, *index, *size, link.toString())
            .run();
    } else {
        // Counts all the way's raw files, and only when a row would be added, so a way at the
        // limit can still repeat its registrations.
        auto others = db.prepare("SELECT COUNT(*) FROM raw_files WHERE way_id = ?1");
        others.with(way.id);
        others.next();
        if (others.integer(0) >= kMaxRawFilesPerWay)
            return uploadRefusal(400, "too_many_raw_files", u"a way has at most 100 raw files"_s);
        rawUuid = crypto::randomUuid();
        db.prepare("INSERT INTO raw_files(uuid, way_id, file, info, size, local_link, position) "
                   "VALUES(?1, ?2, NULL, NULL, ?3, ?4, ?5)")
            .with(rawUuid, way.id, *size, link.toString(), *index)
            .run();
    }
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"registered"_s},
                      {u"data"_s, true},
                      {u"raw_id"_s, rawUuid},
                      {u"way_id"_s, way.uuid}});
}

Reply createUpload(ApiCall &call) {
    if (!call.viewer)
        return uploadRefusal(401, "not_signed_in", signInProblem(call));
    Reply refused;
    const auto body = uploadJsonBody(call, &refused);
    if (!body)
        return refused;
    const auto way = wayOf(call.context.db, body->value(u"way_id"_s));
    if (!way)
        return uploadRefusal(404, "not_found", u"no way with this way_id"_s);
    // Checked after the lookup, so an unknown way gives 404 and somebody else's gives 403.
    if (way->authorId != call.viewer->id)
        return uploadRefusal(403, "not_author", u"only the way's author uploads its files"_s);

    const QString kind = body->value(u"select_content"_s).toString();
    // Branches off before the published check below, so raw files can still be registered on a way
    // that is already listed.
    if (kind == u"raw")
        return registerRaw(call, *way, *body);
    if (kind != u"preview" && kind != u"poster")
        return uploadRefusal(400, "select_content_not_correct",
                             u"select_content must be preview, poster or raw"_s);
    const QString format = body->value(u"format"_s).toString();
    // A preview may be a video or an image, a poster only an image. A missing or non-text format
    // reads as an empty string, which is in neither set.
    if (kind == u"preview" ? !isPreviewFormat(format) : !isImageFormat(format))
        return uploadRefusal(400, "format_not_supported", u"this format is not taken for a "_s + kind);
    if (way->published)
        return uploadRefusal(409, "already_published", u"the way's preview and poster are already in"_s);
    const auto size =
        bytesFromMiB(body->value(u"file_size"_s), kind == u"preview" ? kMaxPreview : kMaxPoster);
    if (!size || *size == 0)
        return uploadRefusal(
            400, "size_not_correct",
            u"file_size must be the exact size in MiB, above 0, at most 4 GiB (64 MiB for a poster)"_s);
    const QJsonValue link = body->value(u"local_link"_s);
    if (!link.isString() || !plainText(link.toString(), kMaxLocalLink))
        return uploadRefusal(400, "local_link_not_correct", u"local_link must be a path"_s);
    const QJsonValue time = body->value(u"time"_s);
    // Minutes need at least two digits: "05:30" and "125:07" match, "5:30" does not.
    static const QRegularExpression duration(u"^\\d{2,6}:\\d{2}$"_s);
    if (!time.isNull() && !time.isUndefined() &&
        !(time.isString() && duration.match(time.toString()).hasMatch()))
        return uploadRefusal(400, "time_not_correct", u"time must be minutes:seconds or null"_s);

    NewUpload upload;
    upload.userId = call.viewer->id;
    upload.wayId = way->id;
    upload.kind = kind;
    upload.format = format;
    upload.size = *size;
    upload.chunkSize = kPreviewChunk;
    upload.localLink = link.toString();
    // A poster's time is checked like a preview's but not kept, so only a preview can set the
    // way's duration.
    if (time.isString() && kind == u"preview")
        upload.duration = time.toString();
    return Reply::ok(createdAnswer(storeOf(call).create(upload)));
}

Reply createRawUpload(ApiCall &call) {
    if (!call.viewer)
        return uploadRefusal(401, "not_signed_in", signInProblem(call));
    Reply refused;
    const auto body = uploadJsonBody(call, &refused);
    if (!body)
        return refused;
    Database &db = call.context.db;
    const auto way = wayOf(db, body->value(u"way_id"_s));
    if (!way)
        return uploadRefusal(404, "not_found", u"no way with this way_id"_s);
    if (way->authorId != call.viewer->id)
        return uploadRefusal(403, "not_author", u"only the way's author uploads its files"_s);
    if (body->value(u"select_content"_s) != u"raw"_s)
        return uploadRefusal(400, "select_content_not_correct", u"select_content must be raw"_s);
    const QJsonValue metadata = body->value(u"metadata"_s);
    if (!metadata.isString() || metadata.toString().size() > kMaxMetadata)
        return uploadRefusal(400, "metadata_not_correct", u"metadata must be a text of at most 64 KiB"_s);

    // The way is part of the condition, so a raw_id belonging to another way is not found even if
    // the viewer is the author of both.
    auto raw = db.prepare("SELECT id, size, local_link, file FROM raw_files WHERE uuid = ?1 AND way_id = ?2");
    raw.with(body->value(u"raw_id"_s).toString(), way->id);
    // toString() turns a raw_id that is not text into an empty string, so the type is tested
    // separately.
    if (!body->value(u"raw_id"_s).isString() || !raw.next())
        return uploadRefusal(404, "raw_not_found", u"the way has no raw file with this raw_id"_s);
    if (!raw.isNull(3))
        return uploadRefusal(409, "already_uploaded", u"this raw file's content is already in"_s);

    NewUpload upload;
    upload.userId = call.viewer->id;
    upload.wayId = way->id;
    upload.rawFileId = raw.integer(0);
    upload.kind = u"raw"_s;
    // Size and path come from the registration, not from this request. Registering the index again
    // with another size therefore affects only uploads created afterwards.
    upload.size = raw.integer(1);
    upload.chunkSize = kRawChunk;
    upload.localLink = raw.optionalText(2);
    upload.metadata = metadata.toString();
    return Reply::ok(createdAnswer(storeOf(call).create(upload)));
}

// The text parts of a multipart body by name, and the chunk's part.
struct Form {
    QHash<QString, QString> fields;
    // Points into the request's own parts, so a Form must not outlive the ApiCall it was read
    // from.
    const httplib::MultipartFormData *chunk = nullptr;

    QString text(const char *name) const { return fields.value(QString::fromLatin1(name)); }
};

std::optional<Form> multipartForm(const ApiCall &call) {
    const std::string type = call.request.get_header_value("Content-Type");
    if (type.rfind("multipart/form-data", 0) != 0)
        return std::nullopt;
    Form form;
    // The first "chunk" part wins and the first value of a repeated field is kept. Parts that
    // carry a file name, other than the chunk, are left out of the fields.
    for (const auto &[name, part] : call.request.files) {
        if (name == "chunk") {
            if (!form.chunk)
                form.chunk = &part;
            continue;
        }
        const QString key = QString::fromStdString(name);
        if (part.filename.empty() && !form.fields.contains(key))
            form.fields.insert(key, QString::fromStdString(part.content));
    }
    return form;
}

// A count the client writes as decimal digits; anything else (signs, blanks, exponents, too many
// digits to be a real count) is no count.
std::optional<std::int64_t> decimalCount(const QString &text) {
    // Nine digits at most keeps the value far below the 64-bit limit, also when putChunk
    // multiplies it by the chunk size.
    static const QRegularExpression digits(u"^[0-9]{1,9}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Whether the fields that repeat what the upload was created with agree with it.
bool sameFile(const Form &form, const UploadRecord &upload) {
    // A missing field reads as an empty text and so fails the comparison. Raw uploads are matched
    // by raw_id alone, because createRawUpload records no format for them.
    if (form.text("way_id") != upload.wayUuid)
        return false;
    if (upload.kind == u"raw")
        return form.text("raw_id") == upload.rawUuid;
    return form.text("select_content") == upload.kind && form.text("format") == upload.format;
}

// Both paths share putChunk and completeUpload, so this keeps a raw upload from being continued at
// /way/upload/ and a preview or poster at /way/raw-upload/. The callers answer a mismatch as if
// the upload did not exist.
bool rightEndpoint(const UploadRecord &upload, bool raw) {
    return (upload.kind == u"raw") == raw;
}

Reply putChunk(ApiCall &call, bool raw) {
    const auto form = multipartForm(call);
    if (!form)
        return chunkRefusal(415, "not_multipart", u"a chunk comes as multipart form data"_s);
    if (!call.viewer)
        return chunkRefusal(401, "not_signed_in", signInProblem(call));
    UploadStore store = storeOf(call);
    const auto upload = store.find(form->text("upload_id"), form->text("file_key"));
    if (!upload || !rightEndpoint(*upload, raw))
        return chunkRefusal(404, "upload_not_found", u"no upload with this upload_id and file_key"_s);
    if (upload->userId != call.viewer->id)
        return chunkRefusal(403, "not_author", u"only the way's author uploads its files"_s);
    // Once an upload is complete even an identical chunk is refused, unlike a repeated completion,
    // which is answered again.
    if (upload->completed)
        return chunkRefusal(409, "upload_completed", u"this upload is already complete"_s);
    if (!sameFile(*form, *upload))
        return chunkRefusal(400, "fields_not_matching",
                            u"way_id, raw_id, select_content or format differ "
                            "from the created upload"_s);
    const auto chunks = decimalCount(form->text("chunks"));
    if (!chunks || *chunks != upload->chunks)
        return chunkRefusal(
            400, "chunks_not_correct",
            u"the file has %1 chunks of %2 bytes"_s.arg(upload->chunks).arg(upload->chunkSize));
    const auto number = decimalCount(form->text("chunk_number"));
    if (!number || *number >= upload->chunks)
        return chunkRefusal(400, "chunk_number_not_correct",
                            u"chunk_number must be from 0 to %1"_s.arg(upload->chunks - 1));
    // Every chunk is full except perhaps the last. For 12 MiB in 5 MiB chunks, chunks 0 and 1 have
    // 5242880 bytes and chunk 2 has 12582912 - 10485760 = 2097152. The number must already be
    // below the chunk count, or the remainder could be zero or negative.
    const std::int64_t expected = std::min(upload->chunkSize, upload->size - *number * upload->chunkSize);
    if (!form->chunk || std::int64_t(form->chunk->content.size()) != expected)
        return chunkRefusal(400, "chunk_size_not_correct",
                            u"chunk %1 must have %2 bytes"_s.arg(*number).arg(expected));

    const std::string &bytes = form->chunk->content;
    // The view hashes the request's bytes in place, which spares a copy of up to 15 MiB.
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                                       QCryptographicHash::Sha256);
    // The client sends the digest as Base64 of the 32 raw bytes, not of their hex form; the store
    // is given hex.
    if (form->text("hashsum").toLatin1() != digest.toBase64())
        return chunkRefusal(400, "hash_mismatch",
                            u"the chunk's SHA-256 differs from hashsum; it was not stored"_s);
    const QString sha256 = QString::fromLatin1(digest.toHex());
    // The same chunk again (an answer that got lost) is taken without writing it twice.
    const auto stored = store.chunk(upload->id, *number);
    // A chunk number sent again with different bytes has another digest and is written again, so a
    // client can correct a chunk until the upload is completed.
    if (!stored || stored->sha256 != sha256) {
        QString error;
        if (!store.writeChunk(*upload, *number, bytes, sha256, &error))
            return chunkRefusal(507, "not_stored", error);
    }
    return Reply::ok(
        {{u"log"_s, u""_s}, {u"data"_s, u"True"_s}, {u"detail"_s, QJsonValue()}, {u"code"_s, QJsonValue()}});
}

// Sets what the finished file is to the way; a way is listed once its preview and poster are in.
void applyFile(Database &db, const UploadRecord &upload, const QString &target) {
    if (upload.kind == u"raw") {
        // COALESCE fills info from the metadata only when it is still empty, so a description
        // already there survives. The size is taken from the upload, whose chunks were checked
        // against it.
        db.prepare("UPDATE raw_files SET file = ?2, size = ?3, metadata = ?4, info = COALESCE(info, ?4) "
                   "WHERE id = ?1")
            .with(*upload.rawFileId, target, upload.size, upload.metadata)
            .run();
        return;
    }
    // An image preview takes this branch too and writes no previews row; its file becomes the
    // poster.
    if (upload.kind == u"poster" || isImageFormat(upload.format)) {
        // The client scales posters itself, so one image serves every size.
        db.prepare("UPDATE ways SET poster_500 = ?2, poster_250 = ?2, poster_32 = ?2 WHERE id = ?1")
            .with(upload.wayId, target)
            .run();
    } else {
        // A way has one previews row. A second video replaces the file details in it, but uuid is
        // not among the updated columns, so the row keeps its first one and the new random value
        // is dropped.
        db.prepare("INSERT INTO previews(uuid, way_id, user_id, file, size, format, dt, local_link) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(way_id) DO UPDATE SET "
                   "file = excluded.file, size = excluded.size, format = excluded.format, dt = excluded.dt, "
                   "local_link = excluded.local_link")
            .with(crypto::randomUuid(), upload.wayId, upload.userId, target, upload.size, upload.format,
                  utcTimestamp(), upload.localLink.value_or(QString()))
            .run();
        if (upload.duration)
            db.prepare("UPDATE ways SET duration = ?2 WHERE id = ?1")
                .with(upload.wayId, *upload.duration)
                .run();
    }
    // Runs after either file, so their order does not matter: a poster finishing first finds no
    // completed preview and changes nothing, and the preview finishing later publishes the way. An
    // image preview meets both conditions alone. It reads completed_at from uploads, so the upload
    // must be finished before this runs. "published = 0" keeps the first published_at.
    db.prepare("UPDATE ways SET published = 1, published_at = ?2 WHERE id = ?1 AND published = 0 AND "
               "poster_500 IS NOT NULL AND EXISTS (SELECT 1 FROM uploads WHERE way_id = ?1 AND "
               "kind = 'preview' AND completed_at IS NOT NULL)")
        .with(upload.wayId, utcTimestamp())
        .run();
}

// Serves both a first and a repeated completion, so it depends only on the record, with file
// already filled in.
Reply completedAnswer(ApiCall &call, const UploadRecord &upload) {
    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"completed"_s},
        {u"data"_s, true},
        {u"size"_s, double(upload.size)},
    };
    // Raw contents are sold; their address is no one's business here.
    if (upload.kind != u"raw" && upload.file)
        answer.insert(u"file"_s, call.context.media.url(*upload.file));
    return Reply::ok(answer);
}

Reply completeUpload(ApiCall &call, bool raw) {
    if (!call.viewer)
        return uploadRefusal(401, "not_signed_in", signInProblem(call));
    const auto form = multipartForm(call);
    if (!form)
        return uploadRefusal(415, "data_not_correct", u"completion comes as multipart form data"_s);
    UploadStore store = storeOf(call);
    auto upload = store.find(form->text("upload_id"), form->text("file_key"));
    if (!upload || !rightEndpoint(*upload, raw))
        return uploadRefusal(404, "upload_not_found", u"no upload with this upload_id and file_key"_s);
    if (upload->userId != call.viewer->id)
        return uploadRefusal(403, "not_author", u"only the way's author uploads its files"_s);
    if (!sameFile(*form, *upload))
        return uploadRefusal(400, "fields_not_matching",
                             u"way_id, raw_id, select_content or format differ from the created upload"_s);
    const auto chunks = decimalCount(form->text("chunks"));
    if (!chunks || *chunks != upload->chunks)
        return uploadRefusal(
            400, "chunks_not_correct",
            u"the file has %1 chunks of %2 bytes"_s.arg(upload->chunks).arg(upload->chunkSize));
    // A completion sent again, because its answer got lost, gets the same answer.
    if (upload->completed)
        return completedAnswer(call, *upload);

    // The completed case has to be answered before this point, so that a repeated completion does
    // not depend on its chunks still being there.
    const std::vector<std::int64_t> missing = store.missingChunks(*upload);
    if (!missing.empty()) {
        QStringList numbers;
        // The answer names at most 20 chunks, but the count before them is the full one: with 25
        // missing, the client reads 25 and the first 20 numbers.
        for (std::size_t i = 0; i < missing.size() && i < 20; ++i)
            numbers << QString::number(missing[i]);
        return uploadRefusal(409, "chunks_missing",
                             u"%1 of %2 chunks missing: %3"_s.arg(missing.size())
                                 .arg(upload->chunks)
                                 .arg(numbers.join(u", "_s)));
    }
    // Only the first 16 bytes are read, enough for the longest signature. Raw files are exempt, as
    // they have no recorded format and looksLike would refuse them all.
    if (upload->kind != u"raw" && !looksLike(upload->format, store.head(*upload, 16)))
        return uploadRefusal(400, "content_not_correct",
                             u"the file is not a "_s + upload->format + u" file"_s);

    // A raw file's name follows from its raw_id, while previews and posters get a fresh random
    // name, so a later upload does not overwrite a file that rows may still point to. Image
    // previews go to posters/, matching applyFile.
    const QString target = upload->kind == u"raw" ? u"raw/"_s + upload->rawUuid
                           : upload->kind == u"preview" && !isImageFormat(upload->format)
                               ? u"previews/%1.%2"_s.arg(crypto::randomUuid(), upload->format)
                               : u"posters/%1.%2"_s.arg(crypto::randomUuid(), upload->format);
    Database &db = call.context.db;
    // The upload's completion and the way's rows belong together: commit is reached only after
    // both steps, and a failed finish returns without it.
    Database::Transaction transaction(db);
    QString error;
    if (!store.finish(*upload, target, &error))
        return uploadRefusal(500, "not_stored", error);
    // Must follow finish, because the publishing query inside looks for a completed preview in
    // uploads.
    applyFile(db, *upload, target);
    transaction.commit();
    // Brings the local copy up to date, so that completedAnswer can give the file's address just
    // as it does for a completion sent again.
    upload->file = target;
    upload->completed = true;
    return completedAnswer(call, *upload);
}

} // namespace

void registerUploads(Router &router) {
    // Raw access: these endpoints answer sign-in problems in the forms their client reads.
    router.api("POST", "/way/upload/", Access::Raw, createUpload);
    // The flag says which kind of upload the path serves, and rightEndpoint compares it with the
    // stored kind. It has to agree with the path in each of the four shared routes.
    router.api("PATCH", "/way/upload/", Access::Raw, [](ApiCall &call) { return putChunk(call, false); });
    router.api("PUT", "/way/upload/", Access::Raw, [](ApiCall &call) { return completeUpload(call, false); });
    router.api("POST", "/way/raw-upload/", Access::Raw, createRawUpload);
    router.api("PATCH", "/way/raw-upload/", Access::Raw, [](ApiCall &call) { return putChunk(call, true); });
    router.api("PUT", "/way/raw-upload/", Access::Raw,
               [](ApiCall &call) { return completeUpload(call, true); });
}
