#pragma once
// Sends one file to the platform in chunks over one of its transfer paths (`/way/upload/`
// for previews and posters in 5 MiB chunks, `/way/raw-upload/` for raw files in 15 MiB
// chunks). Three requests make a transfer:
//
//   create (POST, JSON) -> the upload's id and key
//   chunk i (PATCH, multipart: the chunk and its SHA-256), i = 0 .. chunks-1
//       refused ("False") or failed -> pause 1, 2, 4, 8, 16 s and send it again, at most 5 times
//   complete (PUT, multipart)
//
// Each chunk is read, hashed and put into its request body on a worker thread, straight from
// the file, which is opened for that chunk only; the next chunk is read while the one before
// is on the wire, so two chunks are in memory at a time. The chunk requests and the completion
// go over the transfer's own kept-alive connection (ChunkConnection). The file must
// stay as it was when the transfer started (same size, same modification time); a file that
// vanishes or changes ends the transfer with a text naming it. cancel() ends a transfer
// within one chunk: the request on its way is aborted and nothing further is sent.

#include "ApiTransport.h"
#include "common/PoolJob.h"
#include "common/Result.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>

struct TransferFailure {
    enum class Kind {
        Request,   // no usable answer: the network, a time-out, an answer that is not one
        Refused,   // the server refused (a chunk five times over, the creation or completion)
        File,      // the local file vanished, changed or cannot be read
        Cancelled, // cancel() was called
    };
    Kind kind = Kind::Request;
    // For the user, in the current language.
    QString text;
};

class ChunkTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPreviewChunkSize = 5 * 1024 * 1024;
    static constexpr qint64 kRawChunkSize = 15 * 1024 * 1024;
    static constexpr int kMaxResends = 5;

    using Fields = QList<std::pair<QString, QString>>;

    // One file to send, once its upload was created.
    struct File {
        QString path;
        QString uploadId;
        QString fileKey;
        // Sent after the chunk and before its hash, in this order.
        Fields chunkFields;
        // Sent after the chunk count in the completion, in this order.
        Fields completeFields;
    };

    // transferPath: "/way/upload/" or "/way/raw-upload/".
    ChunkTransfer(QString transferPath, qint64 chunkSize, QObject *parent = nullptr);
    ~ChunkTransfer() override;

    // Time-outs of every request (connect and receive), 50 s each.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The pause before the first re-send; it doubles with every further one.
    void setFirstPause(std::chrono::milliseconds pause) { m_firstPause = pause; }

    qint64 chunkSize() const { return m_chunkSize; }
    static int chunkCount(qint64 fileSize, qint64 chunkSize);

    // POST with the JSON body: the created upload, an object.
    QCoro::Task<Result<QJsonObject, TransferFailure>> create(QJsonObject body, QStringList keyOrder);
    // Sends the chunks and completes the upload; no value when the file arrived.
    QCoro::Task<std::optional<TransferFailure>> send(File file);
    // Ends the transfer under way (and any later one of this object).
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // The Base64 text of a chunk's SHA-256 digest.
    static QString hashsum(const QByteArray &bytes);

signals:
    // Bytes of the file that have gone out, while they go out.
    void progress(qint64 sent, qint64 total);
    // A chunk the server accepted (index from 0).
    void chunkAccepted(int index, int chunks);
    // A chunk is about to be sent again; the text says why, for the user.
    void resending(const QString &text, int index, int attempt);

private:
    struct Attempt;
    // A chunk's request body, read and hashed on a worker.
    struct Prepared;
    PoolJob<Prepared> prepare(const File &file, int index, int chunks, qint64 fileSize);
    QCoro::Task<Attempt> sendChunk(const File &file, int index, qint64 fileSize, Prepared chunk);
    // Over the own connection when it can carry the call, else over the shared client.
    QCoro::Task<HttpResult> exchange(ApiCall call);
    QCoro::Task<bool> pause(std::chrono::milliseconds length);
    void report(qint64 sent, qint64 total);

    QString m_path;
    qint64 m_chunkSize;
    std::chrono::milliseconds m_timeout{50000};
    std::chrono::milliseconds m_firstPause{1000};
    bool m_cancelled = false;
    // The file as it was when send() started: a change ends the transfer.
    qint64 m_identitySize = -1;
    qint64 m_reported = 0;
    QDateTime m_identityModified;
    // The body of a chunk that has been answered, kept for a later chunk to be written into.
    QByteArray m_spare;
    // Parent of the request on its way: deleting it aborts the request.
    QObject *m_inFlight = nullptr;
    class QTimer *m_pauseTimer;
    class ChunkConnection *m_connection;
};
