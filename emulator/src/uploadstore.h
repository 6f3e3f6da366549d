#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;
class MediaFiles;

// One upload as stored: a preview, a poster or the content of a raw file.
struct UploadRecord {
    std::int64_t id = 0;
    QString uuid;
    QString fileKey;
    std::int64_t userId = 0;
    std::int64_t wayId = 0;
    QString wayUuid;
    std::optional<std::int64_t> rawFileId;
    QString rawUuid;
    QString kind; // "preview", "poster" or "raw"
    QString format;
    std::int64_t size = 0;
    std::int64_t chunkSize = 0;
    std::int64_t chunks = 0;
    std::optional<QString> localLink;
    std::optional<QString> duration;
    std::optional<QString> metadata;
    std::optional<QString> file;
    bool completed = false;
};

struct NewUpload {
    std::int64_t userId = 0;
    std::int64_t wayId = 0;
    std::optional<std::int64_t> rawFileId;
    QString kind;
    QString format;
    std::int64_t size = 0;
    std::int64_t chunkSize = 0;
    std::optional<QString> localLink;
    std::optional<QString> duration;
    std::optional<QString> metadata;
};

// Uploads on disk: each is filled chunk by chunk at the chunks' offsets in a staging file named by
// the upload's own uuid, outside the media folder, and moved into the media folder when complete.
// No more than one chunk is ever in memory. Callers hold the database lock.
class UploadStore {
public:
    // An author keeps at most this many unfinished uploads; a new one discards the oldest.
    static constexpr int kOpenUploadsPerUser = 32;

    UploadStore(Database &db, MediaFiles &media, const QString &stagingDirectory)
        : m_db(db)
        , m_media(media)
        , m_staging(stagingDirectory) {}

    static std::int64_t chunkCount(std::int64_t size, std::int64_t chunkSize);

    // Replaces any unfinished upload of the same file (same way and kind, or same raw file).
    UploadRecord create(const NewUpload &upload);
    // The upload with this id, when the key matches too.
    std::optional<UploadRecord> find(const QString &uuid, const QString &fileKey);

    struct StoredChunk {
        std::int64_t size = 0;
        QString sha256;
    };
    std::optional<StoredChunk> chunk(std::int64_t uploadId, std::int64_t number);
    // Writes the bytes at the chunk's offset; false when the disk refused them.
    bool writeChunk(const UploadRecord &upload, std::int64_t number, const std::string &bytes,
                    const QString &sha256, QString *error);
    std::vector<std::int64_t> missingChunks(const UploadRecord &upload);

    // Moves the assembled file to relativeTarget in the media folder and marks the upload done.
    bool finish(const UploadRecord &upload, const QString &relativeTarget, QString *error);
    // The first bytes of the assembled file, to tell what it holds.
    QByteArray head(const UploadRecord &upload, int bytes);

    QString stagingPath(const UploadRecord &upload) const;
    void discard(std::int64_t uploadId, const QString &uuid);

private:
    Database &m_db;
    MediaFiles &m_media;
    QString m_staging;
};
