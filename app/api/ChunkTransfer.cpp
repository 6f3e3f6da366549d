#include "ChunkTransfer.h"

#include "ApiTransport.h"
#include "ChunkConnection.h"
#include "ExceptionText.h"
#include "TokenStore.h"
#include "common/FilePrivate.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/ChunkUploadResponse.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

namespace {
namespace LORVANS_UNITY_ID {

// What the file looked like when the transfer started.
struct FileIdentity {
    qint64 size = -1;
    QDateTime modified;
};

QString boundary() {
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QStringLiteral("lorvans-") + QString::fromLatin1(random.toHex());
}

void appendField(QByteArray &body, const QByteArray &boundary, const QString &name, const QString &value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" +
            value.toUtf8() + "\r\n";
}

QByteArray formBody(const QByteArray &boundary, const ChunkTransfer::Fields &fields) {
    QByteArray body;
    for (const auto &[name, value] : fields)
        appendField(body, boundary, name, value);
    return body + "--" + boundary + "--\r\n";
}

// What a worker found wrong with the file; the UI thread words it (the texts are its own).
enum class FileProblem { None, Gone, Changed };

FileProblem fileProblem(const QString &path, const FileIdentity &identity) {
    const QFileInfo info(path);
    if (!info.exists())
        return FileProblem::Gone;
    if (info.size() != identity.size || info.lastModified() != identity.modified)
        return FileProblem::Changed;
    return FileProblem::None;
}

QString problemText(FileProblem problem, const QString &path) {
    const S *s = S::current();
    if (!s)
        return path;
    return problem == FileProblem::Gone ? s->upload_file_gone(path) : s->upload_file_changed(path);
}

// A chunk request's body, or why the file could not give the chunk. Runs on a worker.
struct ChunkBody {
    QByteArray body;
    QByteArray boundary;
    QString hashsum;
    FileProblem problem = FileProblem::None;
};

// buffer: an earlier body no request holds any more, written over in place.
ChunkBody readChunkBody(QByteArray buffer, const QString &path, FileIdentity identity, qint64 offset,
                        qint64 length, const ChunkTransfer::Fields &before, const QString &partName,
                        const ChunkTransfer::Fields &after) {
    ChunkBody out;
    if (out.problem = fileProblem(path, identity); out.problem != FileProblem::None)
        return out;
    out.boundary = boundary().toLatin1();
    const QByteArray &boundary = out.boundary;
    QByteArray &body = out.body;
    body = std::move(buffer);
    body.resize(0); // keeps the allocation
    for (const auto &[name, value] : before)
        appendField(body, boundary, name, value);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"chunk\"; filename=\"" +
            partName.toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    QByteArray tail = "\r\n";
    for (const auto &[name, value] : after)
        appendField(tail, boundary, name, value);
    // The whole body in one allocation: growing it past the chunk would copy the chunk
    // into a buffer half as large again, a 15 MiB chunk taking 37 MiB for a moment.
    const qsizetype hashField = 256; // the hashsum part and the closing line
    body.reserve(body.size() + length + tail.size() + hashField);
    const qsizetype start = body.size();
    body.resize(start + length);
    QFile file(path);
    // Opened for this chunk only, so that nothing holds the file between chunks.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset) ||
        file.read(body.data() + start, length) != length) {
        out.body.clear();
        out.problem = fileProblem(path, identity);
        if (out.problem == FileProblem::None)
            out.problem = FileProblem::Changed;
        return out;
    }
    file.close();
    out.hashsum = ChunkTransfer::hashsum(QByteArray::fromRawData(body.constData() + start, length));
    body += tail;
    appendField(body, boundary, QStringLiteral("hashsum"), out.hashsum);
    body += "--" + boundary + "--\r\n";
    return out;
}

QString failedText(const QString &reason) {
    return S::current() ? S::current()->upload_failed(reason) : reason;
}

} // namespace LORVANS_UNITY_ID
} // namespace

struct ChunkTransfer::Prepared : LORVANS_UNITY_ID::ChunkBody {};

// One try of one chunk: accepted, or why not and whether trying again may help.
struct ChunkTransfer::Attempt {
    bool accepted = false;
    bool retry = false;
    TransferFailure failure;
};

ChunkTransfer::ChunkTransfer(QString transferPath, qint64 chunkSize, QObject *parent)
    : QObject(parent)
    , m_path(std::move(transferPath))
    , m_chunkSize(chunkSize)
    , m_pauseTimer(new QTimer(this))
    , m_connection(new ChunkConnection(this)) {
    m_pauseTimer->setSingleShot(true);
}

ChunkTransfer::~ChunkTransfer() {
    m_cancelled = true; // what resumes from the aborted request finds the transfer over
    delete m_inFlight;
}

int ChunkTransfer::chunkCount(qint64 fileSize, qint64 chunkSize) {
    return fileSize <= 0 ? 0 : int((fileSize + chunkSize - 1) / chunkSize);
}

QString ChunkTransfer::hashsum(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

void ChunkTransfer::cancel() {
    m_cancelled = true;
    delete m_inFlight; // aborts the request on its way
    m_inFlight = nullptr;
    if (m_pauseTimer->isActive())
        m_pauseTimer->start(0);
}

void ChunkTransfer::report(qint64 sent, qint64 total) {
    // The bar never moves back, also when a chunk goes out a second time.
    if (sent < m_reported)
        return;
    m_reported = sent;
    emit progress(sent, total);
}

QCoro::Task<bool> ChunkTransfer::pause(std::chrono::milliseconds length) {
    QPointer<ChunkTransfer> self(this);
    m_pauseTimer->start(length);
    // QCoro's awaiter of the timer itself: awaiting the private signal `timeout` with
    // qCoro(timer, &QTimer::timeout) binds a reference to the null QPrivateSignal Qt passes.
    co_await m_pauseTimer;
    co_return self && !m_cancelled;
}

namespace {
namespace LORVANS_UNITY_ID {

QCoro::Task<ApiCall> transferCall(QByteArray method, const QString &path, std::chrono::milliseconds timeout) {
    ApiCall call;
    call.method = std::move(method);
    call.url = ApiTransport::resolve(path);
    call.timeouts = std::make_pair(timeout, timeout);
    call.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    // Read afresh for every request, and sent to the platform's own server only.
    const std::optional<QString> token = co_await TokenStore::read();
    if (token && ApiTransport::isServerUrl(call.url))
        call.headers.append(
            {QByteArrayLiteral("Authorization"), QStringLiteral("Token %1").arg(*token).toUtf8()});
    co_return call;
}

// Empty when the answer is an object of a successful status. A refusal of another status is
// no success even when its body reads as one (an error page of a proxy, a 500 with JSON).
QString answerProblem(const HttpResult &result) {
    if (!result)
        return ExceptionText::transportText(result.error().kind);
    const HttpAnswer &answer = result.value();
    if (answer.body.isBool() && !answer.body.toBool())
        return QStringLiteral("false");
    if (ApiTransport::statusClass(answer.statusCode) != 200) {
        if (ExceptionText::isServerUnavailable(answer.statusCode))
            return ExceptionText::serverUnavailableText();
        if (answer.body.isObject())
            return ExceptionText::answerText(answer.body.toObject());
        return ExceptionText::standardExceptionTextError(qint64(answer.statusCode));
    }
    if (!answer.body.isObject())
        return ExceptionText::standardExceptionTextError(StandardExceptionType::badResponse);
    return {};
}

} // namespace LORVANS_UNITY_ID
} // namespace

QCoro::Task<Result<QJsonObject, TransferFailure>> ChunkTransfer::create(QJsonObject body,
                                                                        QStringList keyOrder) {
    QPointer<ChunkTransfer> self(this);
    // Each awaited call stands in a statement of its own: GCC 12 mishandles temporaries in an
    // awaiting expression.
    QCoro::Task<ApiCall> making =
        LORVANS_UNITY_ID::transferCall(QByteArrayLiteral("POST"), m_path, m_timeout);
    ApiCall call = co_await making;
    if (!self || m_cancelled)
        co_return Unexpected(TransferFailure{TransferFailure::Kind::Cancelled, {}});
    call.headers.prepend({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    call.jsonBody = std::move(body);
    call.keyOrder = std::move(keyOrder);
    delete m_inFlight;
    m_inFlight = new QObject(this);
    QCoro::Task<HttpResult> sending = ApiTransport::send(std::move(call), m_inFlight);
    const HttpResult result = co_await sending;
    if (!self)
        co_return Unexpected(TransferFailure{TransferFailure::Kind::Cancelled, {}});
    if (m_cancelled)
        co_return Unexpected(TransferFailure{TransferFailure::Kind::Cancelled, {}});
    if (const QString problem = LORVANS_UNITY_ID::answerProblem(result); !problem.isEmpty()) {
        qCInfo(lcUpload).noquote() << "upload not created:" << (result ? result.value().excerpt() : problem);
        const auto kind = result ? TransferFailure::Kind::Refused : TransferFailure::Kind::Request;
        co_return Unexpected(TransferFailure{kind, LORVANS_UNITY_ID::failedText(problem)});
    }
    co_return result.value().body.toObject();
}

PoolJob<ChunkTransfer::Prepared> ChunkTransfer::prepare(const File &file, int index, int chunks,
                                                        qint64 fileSize) {
    const qint64 offset = qint64(index) * m_chunkSize;
    const qint64 length = std::min(m_chunkSize, fileSize - offset);
    const Fields before = {{QStringLiteral("upload_id"), file.uploadId},
                           {QStringLiteral("file_key"), file.fileKey},
                           {QStringLiteral("chunk_number"), QString::number(index)},
                           {QStringLiteral("chunks"), QString::number(chunks)}};
    const LORVANS_UNITY_ID::FileIdentity identity{m_identitySize, m_identityModified};
    // Bodies are written over rather than made anew: with two of them alive at a time, new ones
    // made on the pool's threads left their memory scattered over the allocator's arenas, about
    // a hundred MiB for a raw file's 15 MiB chunks.
    return PoolJob<Prepared>::run(
        this, [buffer = std::exchange(m_spare, {}), path = file.path, identity, offset, length, before,
               partName = QStringLiteral("chunk_%1").arg(index), after = file.chunkFields]() mutable {
            return Prepared{LORVANS_UNITY_ID::readChunkBody(std::move(buffer), path, identity, offset, length,
                                                            before, partName, after)};
        });
}

QCoro::Task<HttpResult> ChunkTransfer::exchange(ApiCall call) {
    delete m_inFlight;
    m_inFlight = new QObject(this);
    if (ChunkConnection::carries(call.url)) {
        QCoro::Task<HttpResult> sending = m_connection->send(std::move(call), m_inFlight);
        HttpResult result = co_await sending;
        co_return result;
    }
    QCoro::Task<HttpResult> sending = ApiTransport::send(std::move(call), m_inFlight);
    HttpResult result = co_await sending;
    co_return result;
}

QCoro::Task<ChunkTransfer::Attempt> ChunkTransfer::sendChunk(const File &file, int index, qint64 fileSize,
                                                             Prepared chunk) {
    QPointer<ChunkTransfer> self(this);
    Attempt attempt;
    const qint64 offset = qint64(index) * m_chunkSize;
    const qint64 length = std::min(m_chunkSize, fileSize - offset);
    // Read while the chunk before was on the wire: the file must still be as it was now.
    const LORVANS_UNITY_ID::FileIdentity identity{m_identitySize, m_identityModified};
    if (chunk.problem == LORVANS_UNITY_ID::FileProblem::None)
        chunk.problem = LORVANS_UNITY_ID::fileProblem(file.path, identity);
    if (chunk.problem != LORVANS_UNITY_ID::FileProblem::None) {
        attempt.failure = {TransferFailure::Kind::File,
                           LORVANS_UNITY_ID::problemText(chunk.problem, file.path)};
        co_return attempt;
    }
    qCInfo(lcUpload).noquote() << "hashsum =" << chunk.hashsum;
    const QByteArray boundary = chunk.boundary;

    QCoro::Task<ApiCall> making =
        LORVANS_UNITY_ID::transferCall(QByteArrayLiteral("PATCH"), m_path, m_timeout);
    ApiCall call = co_await making;
    if (!self || m_cancelled) {
        attempt.failure = {TransferFailure::Kind::Cancelled, {}};
        co_return attempt;
    }
    call.headers.append({QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + boundary});
    const qint64 bodySize = chunk.body.size();
    call.rawBody = chunk.body;
    call.uploadProgress = [this, offset, length, bodySize, fileSize](qint64 sent, qint64 total) {
        // Qt reports (0, 0) once the body is out; a chunk sent again starts from its start.
        if (bodySize <= 0 || total <= 0)
            return;
        report(offset + length * std::min(sent, bodySize) / bodySize, fileSize);
    };
    QCoro::Task<HttpResult> sending = exchange(std::move(call));
    const HttpResult result = co_await sending;
    if (!self || m_cancelled) {
        attempt.failure = {TransferFailure::Kind::Cancelled, {}};
        co_return attempt;
    }
    // For the chunk after next; the connection has let go of it by now.
    m_spare = std::move(chunk.body);
    attempt.retry = true;
    QString problem = LORVANS_UNITY_ID::answerProblem(result);
    if (problem.isEmpty()) {
        const auto response = ChunkUploadResponse::fromJson(result.value().body.toObject());
        if (!response) {
            problem = ExceptionText::standardExceptionTextError(StandardExceptionType::badResponse);
        } else if (!response.value().accepted()) {
            attempt.failure = {TransferFailure::Kind::Refused,
                               S::current() ? S::current()->chunk_refused_retry(
                                                  response.value().detail().value_or(QStringLiteral("null")))
                                            : QString()};
            co_return attempt;
        } else {
            attempt.accepted = true;
            co_return attempt;
        }
    }
    qCInfo(lcUpload).noquote() << "Ошибка загрузки чанка" << index << ":"
                               << (result ? result.value().excerpt() : result.error().description);
    attempt.failure = {TransferFailure::Kind::Request, LORVANS_UNITY_ID::failedText(problem)};
    co_return attempt;
}

QCoro::Task<std::optional<TransferFailure>> ChunkTransfer::send(File file) {
    QPointer<ChunkTransfer> self(this);
    const QFileInfo info(file.path);
    if (!info.exists() || !info.isFile())
        co_return TransferFailure{
            TransferFailure::Kind::File,
            LORVANS_UNITY_ID::problemText(LORVANS_UNITY_ID::FileProblem::Gone, file.path)};
    m_reported = 0;
    m_identitySize = info.size();
    m_identityModified = info.lastModified();
    const qint64 fileSize = m_identitySize;
    const int chunks = chunkCount(fileSize, m_chunkSize);
    // The socket goes when the transfer ends, however it ends.
    const auto closing = qScopeGuard([connection = QPointer<ChunkConnection>(m_connection)] {
        if (connection)
            connection->close();
    });
    PoolJob<Prepared> next;
    if (chunks > 0)
        next = prepare(file, 0, chunks, fileSize);
    for (int index = 0; index < chunks; ++index) {
        for (int resends = 0;; ++resends) {
            PoolJob<Prepared> reading = resends == 0 ? next : prepare(file, index, chunks, fileSize);
            std::optional<Prepared> chunk = co_await reading;
            if (!chunk || !self || m_cancelled)
                co_return TransferFailure{TransferFailure::Kind::Cancelled, {}};
            // The next chunk is read and hashed while this one is on the wire.
            if (resends == 0 && index + 1 < chunks)
                next = prepare(file, index + 1, chunks, fileSize);
            QCoro::Task<Attempt> trying = sendChunk(file, index, fileSize, std::move(*chunk));
            const Attempt attempt = co_await trying;
            if (!self)
                co_return TransferFailure{TransferFailure::Kind::Cancelled, {}};
            if (attempt.accepted)
                break;
            if (!attempt.retry || resends == kMaxResends)
                co_return attempt.failure;
            emit resending(attempt.failure.text, index, resends + 1);
            QCoro::Task<bool> pausing = pause(m_firstPause * (1 << resends));
            if (!co_await pausing)
                co_return TransferFailure{TransferFailure::Kind::Cancelled, {}};
        }
        qCInfo(lcUpload).noquote() << QStringLiteral("Чанк %1/%2 загружен").arg(index + 1).arg(chunks);
        report(std::min(fileSize, qint64(index + 1) * m_chunkSize), fileSize);
        emit chunkAccepted(index, chunks);
    }

    QCoro::Task<ApiCall> making = LORVANS_UNITY_ID::transferCall(QByteArrayLiteral("PUT"), m_path, m_timeout);
    ApiCall call = co_await making;
    if (!self || m_cancelled)
        co_return TransferFailure{TransferFailure::Kind::Cancelled, {}};
    const QByteArray boundary = LORVANS_UNITY_ID::boundary().toLatin1();
    Fields fields = {{QStringLiteral("upload_id"), file.uploadId},
                     {QStringLiteral("file_key"), file.fileKey},
                     {QStringLiteral("chunks"), QString::number(chunks)}};
    fields += file.completeFields;
    call.headers.append({QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + boundary});
    call.rawBody = LORVANS_UNITY_ID::formBody(boundary, fields);
    QCoro::Task<HttpResult> sending = exchange(std::move(call));
    const HttpResult result = co_await sending;
    if (!self || m_cancelled)
        co_return TransferFailure{TransferFailure::Kind::Cancelled, {}};
    if (const QString problem = LORVANS_UNITY_ID::answerProblem(result); !problem.isEmpty()) {
        qCInfo(lcUpload).noquote() << "upload not completed:"
                                   << (result ? result.value().excerpt() : result.error().description);
        const auto kind = result ? TransferFailure::Kind::Refused : TransferFailure::Kind::Request;
        co_return TransferFailure{kind, LORVANS_UNITY_ID::failedText(problem)};
    }
    qCInfo(lcUpload) << "Файл полностью загружен.";
    co_return std::nullopt;
}
