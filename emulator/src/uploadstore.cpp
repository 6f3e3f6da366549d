/*
 * Keeps uploads that arrive in chunks: a row in uploads describes each one, upload_chunks records
 * which pieces came, and the bytes gather in a .part file named after the row's uuid. The path
 * runs from create through find, which turns uuid and key back into a record, to writeChunk and
 * missingChunks until no number is left, and ends in finish, which moves the file and closes the
 * row. The uuid ties row and staging file together, so the two have to be changed in step.
 */
#include "uploadstore.h"

#include "crypto.h"
#include "database.h"
#include "mediafiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The column order is a contract with readUpload, which reads by position, 0 to 17. Ways are
// joined strictly, so an upload is found only with its way row; raw files are joined loosely,
// because an upload may have none.
constexpr const char *kUploadColumns =
    "SELECT u.id, u.uuid, u.file_key, u.user_id, u.way_id, w.uuid, u.raw_file_id, r.uuid, u.kind, u.format, "
    "u.size, u.chunk_size, u.chunks, u.local_link, u.duration, u.metadata, u.file, u.completed_at "
    "FROM uploads u JOIN ways w ON w.id = u.way_id LEFT JOIN raw_files r ON r.id = u.raw_file_id ";

UploadRecord readUpload(const SqlStatement &row) {
    UploadRecord upload;
    upload.id = row.integer(0);
    upload.uuid = row.text(1);
    upload.fileKey = row.text(2);
    upload.userId = row.integer(3);
    upload.wayId = row.integer(4);
    upload.wayUuid = row.text(5);
    if (!row.isNull(6))
        upload.rawFileId = row.integer(6);
    upload.rawUuid = row.text(7);
    upload.kind = row.text(8);
    upload.format = row.text(9);
    upload.size = row.integer(10);
    upload.chunkSize = row.integer(11);
    upload.chunks = row.integer(12);
    upload.localLink = row.optionalText(13);
    upload.duration = row.optionalText(14);
    upload.metadata = row.optionalText(15);
    upload.file = row.optionalText(16);
    // Completion is not a column of its own: a NULL completed_at means open, the same test create
    // uses to pick what it discards.
    upload.completed = !row.isNull(17);
    return upload;
}

// Compares two secrets in time that does not depend on where they differ.
bool sameSecret(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Starting at 1 for unequal lengths makes "ab" and "abc" differ although the loop finds no
    // difference in the two bytes they share.
    unsigned char difference = x.size() == y.size() ? 0 : 1;
    for (qsizetype i = 0; i < x.size() && i < y.size(); ++i)
        difference |= static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}

} // namespace

std::int64_t UploadStore::chunkCount(std::int64_t size, std::int64_t chunkSize) {
    // Rounds up, so a short last chunk counts: size 10 with chunkSize 4 gives 13 / 4 = 3, size 8
    // gives 2 and size 0 gives 0. chunkSize must be above zero.
    return (size + chunkSize - 1) / chunkSize;
}

QString UploadStore::stagingPath(const UploadRecord &upload) const {
    return m_staging + u'/' + upload.uuid + u".part"_s;
}

void UploadStore::discard(std::int64_t uploadId, const QString &uuid) {
    // Must build the same name as stagingPath, which needs a whole record while only the uuid is
    // at hand here. The result is ignored, since an upload without any chunk has no file yet.
    QFile::remove(m_staging + u'/' + uuid + u".part"_s);
    m_db.prepare("DELETE FROM uploads WHERE id = ?1").with(uploadId).run();
}

UploadRecord UploadStore::create(const NewUpload &upload) {
    std::vector<std::pair<std::int64_t, QString>> stale;
    {
        // An unfinished upload of the same file is abandoned once the file is started again.
        auto rows = m_db.prepare("SELECT id, uuid FROM uploads WHERE completed_at IS NULL AND ((?3 IS NOT "
                                 "NULL AND raw_file_id = ?3) "
                                 "OR (?3 IS NULL AND raw_file_id IS NULL AND way_id = ?1 AND kind = ?2))");
        // A raw file id decides alone; without one, way and kind do, so a new poster leaves the
        // same way's open preview in place.
        rows.with(upload.wayId, upload.kind, upload.rawFileId);
        while (rows.next())
            stale.emplace_back(rows.integer(0), rows.text(1));
    }
    {
        // Newest first, the 31 latest are skipped and the rest become stale, so the new upload
        // makes at most 32. LIMIT -1 means no limit and is there because OFFSET needs a LIMIT.
        auto rows = m_db.prepare("SELECT id, uuid FROM uploads WHERE user_id = ?1 AND completed_at IS NULL "
                                 "ORDER BY id DESC LIMIT -1 OFFSET ?2");
        rows.with(upload.userId, kOpenUploadsPerUser - 1);
        while (rows.next())
            stale.emplace_back(rows.integer(0), rows.text(1));
    }
    // Deleting waits until both queries have gone out of scope. An upload picked by both is listed
    // twice; its second discard matches nothing.
    for (const auto &[id, uuid] : stale)
        discard(id, uuid);

    UploadRecord record;
    record.uuid = crypto::randomUuid();
    record.fileKey = crypto::randomHex(16);
    m_db.prepare("INSERT INTO uploads(uuid, file_key, user_id, way_id, raw_file_id, kind, format, size, "
                 "chunk_size, chunks, local_link, duration, metadata, created_at) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
        .with(record.uuid, record.fileKey, upload.userId, upload.wayId, upload.rawFileId, upload.kind,
              upload.format, upload.size, upload.chunkSize, chunkCount(upload.size, upload.chunkSize),
              upload.localLink, upload.duration, upload.metadata, utcTimestamp())
        .run();
    // Reads the row back so the caller gets the joined way and raw file uuids too, just as find
    // returns them. No other insert may come before lastInsertId.
    auto row = m_db.prepare((std::string(kUploadColumns) + "WHERE u.id = ?1").c_str());
    row.with(m_db.lastInsertId());
    row.next();
    return readUpload(row);
}

std::optional<UploadRecord> UploadStore::find(const QString &uuid, const QString &fileKey) {
    auto row = m_db.prepare((std::string(kUploadColumns) + "WHERE u.uuid = ?1").c_str());
    row.with(uuid);
    if (!row.next())
        return std::nullopt;
    UploadRecord upload = readUpload(row);
    // A wrong key gives the same empty result as an unknown uuid, so the caller cannot tell which
    // it was.
    if (!sameSecret(upload.fileKey, fileKey))
        return std::nullopt;
    return upload;
}

std::optional<UploadStore::StoredChunk> UploadStore::chunk(std::int64_t uploadId, std::int64_t number) {
    auto row = m_db.prepare("SELECT size, sha256 FROM upload_chunks WHERE upload_id = ?1 AND number = ?2");
    row.with(uploadId, number);
    if (!row.next())
        return std::nullopt;
    return StoredChunk{row.integer(0), row.text(1)};
}

bool UploadStore::writeChunk(const UploadRecord &upload, std::int64_t number, const std::string &bytes,
                             const QString &sha256, QString *error) {
    if (!QDir().mkpath(m_staging)) {
        *error = u"cannot create the staging folder"_s;
        return false;
    }
    // Opened for writing without truncation: chunks land at their offsets in any order.
    QFile file(stagingPath(upload));
    // Numbers count from 0: with chunkSize 4, chunk 2 starts at byte 8.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(number * upload.chunkSize) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        *error = u"cannot write the chunk: "_s + file.errorString();
        return false;
    }
    // Recorded only after the write took the full length, so a failed chunk stays in
    // missingChunks. Sending a number again replaces its size and digest.
    m_db.prepare(
            "INSERT OR REPLACE INTO upload_chunks(upload_id, number, size, sha256) VALUES(?1, ?2, ?3, ?4)")
        .with(upload.id, number, std::int64_t(bytes.size()), sha256)
        .run();
    return true;
}

std::vector<std::int64_t> UploadStore::missingChunks(const UploadRecord &upload) {
    std::vector<bool> present(std::size_t(upload.chunks), false);
    auto rows = m_db.prepare("SELECT number FROM upload_chunks WHERE upload_id = ?1");
    rows.with(upload.id);
    while (rows.next()) {
        const std::int64_t number = rows.integer(0);
        // Keeps a stored number outside the upload's range from indexing past the vector.
        if (number >= 0 && number < upload.chunks)
            present[std::size_t(number)] = true;
    }
    std::vector<std::int64_t> missing;
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (!present[i])
            missing.push_back(std::int64_t(i));
    }
    return missing;
}

// Works only before finish, which moves the staging file away; with no file to open the result is
// empty.
QByteArray UploadStore::head(const UploadRecord &upload, int bytes) {
    QFile file(stagingPath(upload));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(bytes);
}

bool UploadStore::finish(const UploadRecord &upload, const QString &relativeTarget, QString *error) {
    const QString staging = stagingPath(upload);
    // A file without chunks has no staging file yet.
    if (upload.size == 0) {
        QFile empty(staging);
        if (!QDir().mkpath(m_staging) || !empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = u"cannot create the file"_s;
            return false;
        }
    }
    // Compares length only; gaps between chunks are for missingChunks to report, as a last chunk
    // written alone already gives the full length.
    if (QFileInfo(staging).size() != upload.size) {
        *error = u"the assembled file has %1 bytes, not %2"_s.arg(QFileInfo(staging).size()).arg(upload.size);
        return false;
    }
    const QString target = m_media.path(relativeTarget);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = u"cannot create the media folder"_s;
        return false;
    }
    // A file left by an earlier attempt whose record was never written is replaced.
    QFile::remove(target);
    // QFile::rename does not overwrite, hence the removal before it. On failure the row stays
    // open.
    if (!QFile::rename(staging, target)) {
        *error = u"cannot move the file into the media folder"_s;
        return false;
    }
    // Comes after the move, so a completed row names a file already in place. The path is stored
    // relative to the media folder.
    m_db.prepare("UPDATE uploads SET file = ?2, completed_at = ?3 WHERE id = ?1")
        .with(upload.id, relativeTarget, utcTimestamp())
        .run();
    m_db.prepare("DELETE FROM upload_chunks WHERE upload_id = ?1").with(upload.id).run();
    return true;
}
