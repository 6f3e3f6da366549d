/*
 * Sends HTTP/1.1 requests one after another over a socket that lives on a thread of its own and is
 * kept open between calls where the answers allow it. send() builds a Job with the finished head
 * and body, posts it to Wire and suspends; Wire writes it as the socket drains, parses the answer
 * piece by piece and posts the outcome back, where finish() finds the waiting coroutine by the
 * job's id and resumes it. Wire holds a single job and start() replaces it, so one send() has to
 * end before the next begins.
 */
#include "ChunkConnection.h"

#include "common/ThreadHandOver.h"

#include <QAbstractSocket>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <optional>

namespace {
namespace LORVANS_UNITY_ID {

// How much of a body is handed to the socket at a time, and how much may wait in its buffer.
constexpr qint64 kPiece = 1024 * 1024;
// Progress is told at most this often (in bytes of the body).
constexpr qint64 kProgressStep = 256 * 1024;
// The status line and headers of an answer together.
constexpr qsizetype kMaxAnswerHead = 64 * 1024;
// A chunk-size line or a trailer line of a chunked answer.
constexpr qsizetype kMaxLine = 4096;

// What the wire needs of one call, held by value so that nothing on its thread points into the
// coroutine. A time limit of zero leaves that timer off.
struct Job {
    quint64 id = 0;
    QString host;
    quint16 port = 0;
    bool tls = false;
    QByteArray head;
    QByteArray body;
    std::chrono::milliseconds connectLimit{0};
    std::chrono::milliseconds receiveLimit{0};
    qint64 answerLimit = 0;
    QStringList secrets;
};

// A CR or LF inside a value would end its header line early, and the rest would be read as a
// further header.
bool headerSafe(const QByteArray &text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Accepts the characters HTTP allows in a method or header name. Bytes from 128 up are refused
// whether char is signed (they are negative, so below ' ') or unsigned (they are above 127).
bool isToken(const QByteArray &name) {
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' || c == ';' ||
            c == '<' || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' ||
            c == '{' || c == '}' || c == '"')
            return false;
    }
    return true;
}

// Checked before toInt() and toLongLong(), which would also take a sign or surrounding spaces,
// such as "+5".
bool allDigits(const QByteArray &text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps out what toLongLong() with base 16 would let pass, such as a sign or a "0x" prefix.
bool allHex(const QByteArray &text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Sorts socket errors into the transport's kinds: a failed TLS set-up counts as a bad certificate,
// and whatever is not listed, proxy errors for instance, becomes unknown.
TransportErrorKind kindOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError:
        return TransportErrorKind::badCertificate;
    case QAbstractSocket::SocketTimeoutError:
        return TransportErrorKind::connectionTimeout;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::UnfinishedSocketOperationError:
        return TransportErrorKind::connectionError;
    default:
        return TransportErrorKind::unknown;
    }
}

} // namespace LORVANS_UNITY_ID
} // namespace

// The meeting point of a suspended send() and whoever ends it. The handle stays null until the
// coroutine has really suspended, so it is tested before each resume.
struct ChunkConnection::Waiting {
    std::optional<HttpResult> result;
    std::coroutine_handle<> handle;
    std::function<void(qint64, qint64)> progress;
};

namespace {
namespace LORVANS_UNITY_ID {

// Resumes the awaiting coroutine once the result is there.
struct Arrival {
    // A plain pointer is enough: the coroutine's own shared_ptr keeps the Waiting alive across the
    // suspension.
    ChunkConnection::Waiting *waiting;
    bool await_ready() const noexcept { return waiting->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiting->handle = handle; }
    void await_resume() const noexcept {}
};

} // namespace LORVANS_UNITY_ID
} // namespace

// The socket and one exchange at a time; lives on the connection's thread.
class ChunkConnection::Wire : public QObject {
public:
    // Built without a parent, because moveToThread() refuses an object that has one.
    explicit Wire(ChunkConnection *owner)
        : m_owner(owner) {
        m_connectTimer.setSingleShot(true);
        m_idleTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this, [this] {
            fail(TransportErrorKind::connectionTimeout, QStringLiteral("connection timed out"));
        });
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            fail(TransportErrorKind::receiveTimeout, QStringLiteral("no progress within the time-out"));
        });
    }

    // Runs on the wire's thread; takeOver() answers the handOver(wire) made in send() just before
    // posting. The job goes out at once on the open connection if host, port and TLS all match,
    // otherwise a new socket is opened.
    void start(LORVANS_UNITY_ID::Job job) {
        ThreadHandOver::takeOver(this);
        m_job = std::move(job);
        m_written = 0;
        m_requestOut = false;
        m_retried = false;
        resetAnswer();
        const bool sameServer = m_host == m_job->host && m_port == m_job->port && m_tls == m_job->tls;
        if (m_socket && sameServer && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_reused = true;
            restartIdle();
            writeMore();
        } else {
            open();
        }
    }

    // The id is compared because the job may have ended, and another begun, while this message was
    // queued. The socket goes too: a half-sent request or an unread answer leaves no place for a
    // next request.
    void abort(quint64 id) {
        if (m_job && m_job->id == id) {
            m_job.reset();
            dropSocket();
        }
    }

    // Acts on an idle connection only. During an exchange it does nothing, and complete() decides
    // by the answer whether the socket stays.
    void close() {
        if (!m_job)
            dropSocket();
    }

    // Atomic because the wire's thread counts while connectionsOpened() reads from another one.
    std::atomic<int> opened{0};

private:
    // The parser's place in the answer. Head leads to Length, Chunked or UntilClose, and Chunked
    // passes to Trailer at the zero-sized chunk.
    enum class BodyMode { Head, Length, Chunked, Trailer, UntilClose };

    // Also used for the resend in broken(), so it takes its target from m_job. The connect timer
    // runs until connected(), which for TLS comes after the handshake, so that limit covers both.
    void open() {
        dropSocket();
        m_host = m_job->host;
        m_port = m_job->port;
        m_tls = m_job->tls;
        m_reused = false;
        QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        m_socket = socket;
        // carries() let only calls without a proxy come here.
        socket->setProxy(QNetworkProxy::NoProxy);
        ++opened;
        // Each block that leaves makes room for the next one. It also restarts the idle timer, so
        // receiveLimit bounds a standstill and not the length of the whole upload.
        connect(socket, &QAbstractSocket::bytesWritten, this, [this] {
            restartIdle();
            writeMore();
        });
        connect(socket, &QIODevice::readyRead, this, [this] { readAnswer(); });
        connect(socket, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { broken(error); });
        // One close can be reported both as an error and as a disconnect. With a job under way,
        // the first report ends or restarts it and drops this socket with its connections, so the
        // second has no effect.
        connect(socket, &QAbstractSocket::disconnected, this,
                [this] { broken(QAbstractSocket::RemoteHostClosedError); });
        if (m_job->connectLimit.count() > 0)
            m_connectTimer.start(m_job->connectLimit);
        if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
            // The default configuration, as the shared client has it: the peer's certificate
            // and its name are verified, and errors end the handshake.
            connect(tls, &QSslSocket::encrypted, this, [this] { connected(); });
            tls->connectToHostEncrypted(m_host, m_port);
        } else {
            connect(socket, &QAbstractSocket::connected, this, [this] { connected(); });
            socket->connectToHost(m_host, m_port);
        }
    }

    void connected() {
        m_connectTimer.stop();
        // The body goes in large blocks; the last one need not wait for an acknowledgement.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        restartIdle();
        writeMore();
    }

    // A TLS socket is in ConnectedState before its handshake is done, so encryption is asked for
    // as well; until then nothing is written and the idle timer is not started.
    bool ready() const {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
            return tls->isEncrypted();
        return true;
    }

    void restartIdle() {
        if (m_job && m_job->receiveLimit.count() > 0 && ready())
            m_idleTimer.start(m_job->receiveLimit);
    }

    // Writes head and body as one run of bytes counted by m_written, and returns when enough is
    // buffered; bytesWritten calls it again. The job's data is read but not consumed, which lets a
    // resend start over from byte 0.
    void writeMore() {
        if (!m_job || !ready())
            return;
        const qint64 headSize = m_job->head.size();
        const qint64 total = headSize + m_job->body.size();
        // Tested before each write, so less than two pieces (2 MiB) ever wait. With a 200-byte
        // head and a 3 MiB body, the head and 1 MiB go in, and the loop stops until some of that
        // has left.
        while (m_written < total && m_socket->bytesToWrite() < LORVANS_UNITY_ID::kPiece) {
            const char *from = m_written < headSize ? m_job->head.constData() + m_written
                                                    : m_job->body.constData() + (m_written - headSize);
            // Head and body are separate arrays, so a single write must not run across the border
            // between them.
            const qint64 end = m_written < headSize ? headSize : total;
            const qint64 wrote = m_socket->write(from, std::min(LORVANS_UNITY_ID::kPiece, end - m_written));
            // fail() has cleared m_job, so the loop must not go round again.
            if (wrote < 0) {
                fail(TransportErrorKind::connectionError, m_socket->errorString());
                return;
            }
            m_written += wrote;
        }
        // Bytes still in the socket's buffer do not count as sent. With a head of 300, 1,000,300
        // written and 400,000 waiting, 600,000 of the body are out; while the head itself still
        // waits the sum is negative and is clamped to 0.
        const qint64 bodySent =
            std::clamp<qint64>(m_written - m_socket->bytesToWrite() - headSize, 0, m_job->body.size());
        // Reports grow strictly within one attempt: a step of at least 256 KiB, or the end of the
        // body once. An empty body gives no report.
        if (bodySent > m_reported &&
            (bodySent - m_reported >= LORVANS_UNITY_ID::kProgressStep || bodySent == m_job->body.size())) {
            m_reported = bodySent;
            // Copies for the lambda, which runs later on the owner's thread, when m_job may be
            // gone or hold another call.
            const quint64 id = m_job->id;
            const qint64 size = m_job->body.size();
            ChunkConnection *owner = m_owner;
            ThreadHandOver::handOver(owner);
            QMetaObject::invokeMethod(
                owner, [owner, id, bodySent, size] { owner->progressOf(id, bodySent, size); },
                Qt::QueuedConnection);
        }
        if (m_written == total && m_socket->bytesToWrite() == 0)
            m_requestOut = true;
    }

    // Called for a new job and for a resend. m_reported goes back as well, so after a resend the
    // progress counts up from the beginning again.
    void resetAnswer() {
        m_in.clear();
        m_body.clear();
        m_answerBytes = 0;
        m_mode = BodyMode::Head;
        m_status = 0;
        m_left = 0;
        m_closeAfter = false;
        m_reported = 0;
    }

    void readAnswer() {
        if (!m_socket)
            return;
        const QByteArray piece = m_socket->readAll();
        if (!m_job) {
            // Bytes nobody asked for would be taken for the start of the next answer.
            if (!piece.isEmpty())
                dropSocket();
            return;
        }
        // Counts raw bytes and does not shrink as m_in is consumed, so broken() can tell whether
        // any part of an answer came.
        m_answerBytes += piece.size();
        m_in += piece;
        restartIdle();
        parse();
    }

    // Takes what has arrived of the answer; ends the exchange once it is whole or broken.
    void parse() {
        // Each step returns true when it has moved on and more may be parsed, and false when bytes
        // are missing or the exchange has ended. complete() and fail() clear m_job, which also
        // stops the loop.
        while (m_job) {
            switch (m_mode) {
            case BodyMode::Head:
                if (!parseHead())
                    return;
                break;
            case BodyMode::Length:
                // A length of 0 passes at once and completes with an empty body.
                if (m_in.size() < m_left)
                    return;
                m_body = m_in.left(m_left);
                m_in.remove(0, m_left);
                complete();
                return;
            case BodyMode::Chunked:
                if (!parseChunk())
                    return;
                break;
            case BodyMode::Trailer:
                if (!parseTrailer())
                    return;
                break;
            case BodyMode::UntilClose:
                // No length was announced here, so the limit is checked as the bytes arrive;
                // broken() takes m_in as the body when the server closes.
                if (m_in.size() > m_job->answerLimit) {
                    tooLarge();
                    return;
                }
                return; // ends with the connection
            }
        }
    }

    // Waits for the blank line, then reads status and headers and picks the mode for the body.
    // After an interim answer it returns true with the mode still Head, so the loop reads the next
    // head from what is left.
    bool parseHead() {
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_in.size() > LORVANS_UNITY_ID::kMaxAnswerHead)
                badAnswer(QStringLiteral("answer head too long"));
            return false;
        }
        if (end > LORVANS_UNITY_ID::kMaxAnswerHead) {
            badAnswer(QStringLiteral("answer head too long"));
            return false;
        }
        // Splitting at '\n' leaves a '\r' on every line but the last, whose CR LF lies past the
        // cut; hence it is chopped only where present.
        const QList<QByteArray> lines = m_in.left(end).split('\n');
        m_in.remove(0, end + 4);
        // "HTTP/1.x NNN reason"
        const QByteArray statusLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0);
        // Checks fixed places: in "HTTP/1.1 200 OK" the minor version is at 7, a space at 8, the
        // status at 9 to 11, and then comes a space or the end of the line.
        if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ' ||
            !LORVANS_UNITY_ID::allDigits(statusLine.mid(9, 3)) ||
            (statusLine.size() > 12 && statusLine.at(12) != ' ')) {
            badAnswer(QStringLiteral("not an HTTP answer"));
            return false;
        }
        const bool http10 = statusLine.at(7) == '0';
        const int status = statusLine.mid(9, 3).toInt();
        std::optional<qint64> length;
        bool chunked = false;
        bool keepAlive = false;
        // By default an HTTP/1.0 connection ends after the answer and a 1.1 connection stays open;
        // the Connection header below can change either.
        m_closeAfter = http10;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // A missing or leading colon gives an empty name, which isToken() refuses. A continued
            // line that starts with a space and a space before the colon fail there too.
            const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
            if (!LORVANS_UNITY_ID::isToken(name)) {
                badAnswer(QStringLiteral("malformed header line"));
                return false;
            }
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                // Up to 18 digits always fit into a qint64. A repeated header is accepted if it
                // names the same length; two different ones would leave the end of the body
                // undecided.
                if (!LORVANS_UNITY_ID::allDigits(value) || value.size() > 18 ||
                    (length && *length != value.toLongLong())) {
                    badAnswer(QStringLiteral("bad Content-Length"));
                    return false;
                }
                length = value.toLongLong();
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                // Chunking is the one coding undone here, so a list such as "gzip, chunked" is
                // refused too.
                if (value.compare("chunked", Qt::CaseInsensitive) != 0) {
                    badAnswer(QStringLiteral("unknown transfer coding"));
                    return false;
                }
                chunked = true;
            } else if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
                // Nothing asked for a coded body, and none is read as if it were plain.
                if (value.compare("identity", Qt::CaseInsensitive) != 0) {
                    badAnswer(QStringLiteral("coded answer"));
                    return false;
                }
            } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
                const QByteArray lower = value.toLower();
                if (lower.contains("close"))
                    m_closeAfter = true;
                keepAlive = keepAlive || lower.contains("keep-alive");
            }
        }
        if (http10 && keepAlive)
            m_closeAfter = false;
        // An interim answer (100 Continue) is followed by the real one.
        if (status >= 100 && status < 200 && status != 101)
            return true;
        m_status = status;
        // These end with their head even if a length is given: a 304 may name the size of a body
        // it does not send, and waiting for it would run into the idle time-out.
        if (status == 204 || status == 304 || status == 101) {
            m_body.clear();
            complete();
            return false;
        }
        // Chunking goes before a Content-Length, because the chunks themselves mark the end of the
        // body.
        if (chunked) {
            // A length beside a chunked body is a message to read with care: never reuse it.
            if (length)
                m_closeAfter = true;
            m_mode = BodyMode::Chunked;
            // -1 means that a chunk-size line comes next.
            m_left = -1;
        } else if (length) {
            // Refused on the announced length, before the body is collected.
            if (*length > m_job->answerLimit) {
                tooLarge();
                return false;
            }
            m_mode = BodyMode::Length;
            m_left = *length;
        } else {
            m_mode = BodyMode::UntilClose;
            m_closeAfter = true;
        }
        return true;
    }

    // Takes one size line, one chunk, or both. "5\r\nhello\r\n0\r\n\r\n" sets m_left to 5, waits
    // for 7 bytes, adds "hello" to m_body and sets m_left to -1; the "0" then switches to Trailer,
    // where the empty line completes the answer.
    bool parseChunk() {
        if (m_left < 0) {
            const qsizetype end = m_in.indexOf("\r\n");
            if (end < 0) {
                if (m_in.size() > LORVANS_UNITY_ID::kMaxLine)
                    badAnswer(QStringLiteral("bad chunk size"));
                return false;
            }
            QByteArray sizeText = m_in.left(end);
            // An extension after ';' is ignored: "1a;x=y" is read as 1a, which is 26 bytes.
            if (const qsizetype ext = sizeText.indexOf(';'); ext >= 0)
                sizeText.truncate(ext);
            sizeText = sizeText.trimmed();
            bool ok = false;
            // Fifteen hex digits stay below 2^60, so neither the number nor its sum with the body
            // size can overflow.
            const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : -1;
            if (!LORVANS_UNITY_ID::allHex(sizeText) || !ok || size < 0) {
                badAnswer(QStringLiteral("bad chunk size"));
                return false;
            }
            m_in.remove(0, end + 2);
            if (size == 0) {
                m_mode = BodyMode::Trailer;
                return true;
            }
            // Checked on the announced size, before the chunk is waited for. With a limit of 100
            // and 80 bytes collected, a chunk of 21 is refused and one of 20 accepted.
            if (m_body.size() + size > m_job->answerLimit) {
                tooLarge();
                return false;
            }
            m_left = size;
        }
        // The chunk is taken whole with its closing CR LF. Until that is there m_left keeps the
        // size, so the next call does not look for a size line again.
        if (m_in.size() < m_left + 2)
            return false;
        if (m_in.mid(m_left, 2) != "\r\n") {
            badAnswer(QStringLiteral("bad chunk end"));
            return false;
        }
        m_body += m_in.left(m_left);
        m_in.remove(0, m_left + 2);
        m_left = -1;
        return true;
    }

    // Drops one trailer line per call and returns true for the next; the empty line ends the
    // answer.
    bool parseTrailer() {
        const qsizetype end = m_in.indexOf("\r\n");
        if (end < 0) {
            if (m_in.size() > LORVANS_UNITY_ID::kMaxLine)
                badAnswer(QStringLiteral("bad trailer"));
            return false;
        }
        m_in.remove(0, end + 2);
        if (end == 0)
            complete();
        return end != 0;
    }

    // Needs m_job set. Whatever the answer takes from the job is read before it is cleared, and
    // the result is posted last, when the socket is already kept or dropped.
    void complete() {
        const quint64 id = m_job->id;
        // The body is decoded here on the wire's thread, so the owner's thread does not wait for
        // it.
        HttpAnswer answer = ApiTransport::answer(m_status, m_body);
        answer.secrets = m_job->secrets;
        // An answer that came before the whole request went out leaves the connection in
        // an unknown state; so does anything past its end.
        const bool sentWhole = m_requestOut || (m_socket && m_socket->bytesToWrite() == 0 &&
                                                m_written == m_job->head.size() + m_job->body.size());
        const bool reuse = !m_closeAfter && sentWhole && m_in.isEmpty();
        m_job.reset();
        m_connectTimer.stop();
        m_idleTimer.stop();
        if (!reuse)
            dropSocket();
        deliver(id, HttpResult(std::move(answer)));
    }

    void tooLarge() {
        fail(TransportErrorKind::badResponse,
             QStringLiteral("answer refused (%1): more than %2 bytes").arg(m_status).arg(m_job->answerLimit));
    }

    void badAnswer(const QString &why) { fail(TransportErrorKind::badResponse, why); }

    // Reached for errors and for disconnects. It has four outcomes: tidying up an idle socket, the
    // regular end of an answer without a length, one resend, or failure.
    void broken(QAbstractSocket::SocketError error) {
        if (!m_job) {
            // An idle connection the server closed: the next call opens a new one.
            if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
                dropSocket();
            return;
        }
        // Only a close by the server ends such a body; with another error it may be cut short, so
        // that goes on to the failure below.
        if (m_mode == BodyMode::UntilClose && error == QAbstractSocket::RemoteHostClosedError) {
            m_body = m_in;
            m_closeAfter = true;
            complete();
            return;
        }
        // A kept-alive connection may have been closed by the server just as this request
        // went out; nothing of an answer came, so the request is sent once more.
        if (m_reused && !m_retried && m_answerBytes == 0 && error != QAbstractSocket::SocketTimeoutError) {
            // open() also clears m_reused, so a failure on the fresh connection is not met with
            // another resend.
            m_retried = true;
            m_written = 0;
            m_requestOut = false;
            resetAnswer();
            open();
            return;
        }
        // Read before fail(), which drops the socket that holds the text.
        const QString description = m_socket ? m_socket->errorString() : QStringLiteral("connection closed");
        fail(LORVANS_UNITY_ID::kindOf(error), description);
    }

    // Without a job it does nothing, so an exchange is not answered twice. The text is masked
    // first because the secrets go with the job, and the socket is dropped because its place in
    // the exchange is unknown.
    void fail(TransportErrorKind kind, const QString &description) {
        if (!m_job)
            return;
        const quint64 id = m_job->id;
        const QString text = ApiTransport::redact(description, m_job->secrets);
        m_job.reset();
        dropSocket();
        deliver(id, Unexpected(TransportError{kind, text}));
    }

    // Posts the result to the owner's thread. The owner pointer stays valid because its destructor
    // waits for this thread to end before anything of it is destroyed.
    void deliver(quint64 id, HttpResult result) {
        ChunkConnection *owner = m_owner;
        ThreadHandOver::handOver(owner);
        QMetaObject::invokeMethod(
            owner,
            [owner, id, result = std::move(result)]() mutable { owner->finish(id, std::move(result)); },
            Qt::QueuedConnection);
    }

    // Safe to call without a socket; it then just stops both timers.
    void dropSocket() {
        m_connectTimer.stop();
        m_idleTimer.stop();
        if (!m_socket)
            return;
        QAbstractSocket *socket = m_socket;
        m_socket = nullptr;
        // Must come before abort(), which can emit disconnected at once: broken() would then run
        // for a socket being thrown away and could start a resend.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // Not deleted directly, because this can run inside one of the socket's own signals.
        socket->deleteLater();
    }

    ChunkConnection *m_owner;
    QAbstractSocket *m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    bool m_tls = false;
    // True while the current job runs on a connection left open by an earlier one; the resend in
    // broken() depends on it.
    bool m_reused = false;
    // Children of the wire, so that moveToThread() takes them along: a QTimer has to be started on
    // the thread it lives in.
    QTimer m_connectTimer{this};
    QTimer m_idleTimer{this};

    // Set exactly while an exchange is under way; the socket's handlers take an empty job to mean
    // that the connection is idle.
    std::optional<LORVANS_UNITY_ID::Job> m_job;
    qint64 m_written = 0;
    qint64 m_reported = 0;
    bool m_requestOut = false;
    bool m_retried = false;
    // Bytes received but not yet parsed. Anything left here at the end of an answer keeps the
    // connection from being reused.
    QByteArray m_in;
    QByteArray m_body;
    qint64 m_answerBytes = 0;
    BodyMode m_mode = BodyMode::Head;
    int m_status = 0;
    // In Length the size of the body, in Chunked the size of the current chunk, or -1 before its
    // size line.
    qint64 m_left = 0;
    bool m_closeAfter = false;
};

ChunkConnection::ChunkConnection(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_wire(new Wire(this)) {
    m_thread->setObjectName(QStringLiteral("ChunkConnection"));
    m_wire->moveToThread(m_thread);
    // The socket goes with the wire, on its own thread, as that thread ends.
    connect(m_thread, &QThread::finished, m_wire, &QObject::deleteLater);
    m_thread->start();
}

// The thread is ended first, so nothing can be posted or changed by the wire while the waiting
// calls are answered. The copied list keeps each Waiting alive although m_waiting is cleared
// before any coroutine resumes.
ChunkConnection::~ChunkConnection() {
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    // Whoever still waits hears of the end; nothing of this object is touched after that.
    const QList<std::shared_ptr<Waiting>> waiting = m_waiting.values();
    m_waiting.clear();
    for (const std::shared_ptr<Waiting> &w : waiting) {
        if (w->result)
            continue;
        w->result = Unexpected(TransportError{TransportErrorKind::cancel, QStringLiteral("cancelled")});
        if (w->handle)
            w->handle.resume();
    }
}

// To be asked before send(), which does not check it, while open() turns proxies off. Only the
// first proxy counts, as the list is in order of preference.
bool ChunkConnection::carries(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty())
        return false;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
}

int ChunkConnection::connectionsOpened() const {
    return m_wire ? m_wire->opened.load() : 0;
}

// Queued behind jobs already posted, so a close() right after send() finds that job under way and
// leaves the connection alone.
void ChunkConnection::close() {
    Wire *wire = m_wire;
    QMetaObject::invokeMethod(
        wire, [wire] { wire->close(); }, Qt::QueuedConnection);
}

QCoro::Task<HttpResult> ChunkConnection::send(ApiCall call, QObject *context) {
    const QUrl &url = call.url;
    LORVANS_UNITY_ID::Job job;
    job.id = ++m_nextId;
    job.tls = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    job.host = url.host();
    // The scheme's usual port when the URL names none: 443 with TLS, otherwise 80.
    job.port = quint16(url.port(job.tls ? 443 : 80));
    const ApiTransport::Timeouts shared = ApiTransport::timeouts();
    job.connectLimit = call.timeouts ? call.timeouts->first : shared.connect;
    job.receiveLimit = call.timeouts ? call.timeouts->second : shared.receive;
    job.answerLimit = ApiTransport::answerLimit(call);
    job.secrets = call.secrets;
    // Only rawBody is carried; jsonBody is not read here, so a caller has to pass its body
    // ready-made.
    job.body = call.rawBody ? std::move(*call.rawBody) : QByteArray();
    call.rawBody.reset();

    // The Host header must not carry a user name or password. A port stays in it if the URL names
    // one, as in "host:8080".
    QUrl authority =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = call.method + ' ' + target +
                      " HTTP/1.1\r\nHost: " + authority.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    bool safe = LORVANS_UNITY_ID::isToken(call.method) && LORVANS_UNITY_ID::headerSafe(target);
    // The call's headers are added as they are, so Host and Content-Length, which are written
    // here, must not be among them. One bad name or value refuses the whole request before
    // anything reaches the wire.
    for (const auto &[name, value] : std::as_const(call.headers)) {
        safe = safe && LORVANS_UNITY_ID::isToken(name) && LORVANS_UNITY_ID::headerSafe(value);
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(job.body.size()) + "\r\n\r\n";
    job.head = std::move(head);
    if (!safe || job.host.isEmpty())
        co_return Unexpected(
            TransportError{TransportErrorKind::unknown, QStringLiteral("request not sendable")});

    // Shared by m_waiting and this coroutine, so the result can still be read after finish() has
    // removed the entry or this object is gone.
    auto waiting = std::make_shared<Waiting>();
    waiting->progress = std::move(call.uploadProgress);
    const quint64 id = job.id;
    // Entered before the job is posted, so that its result and progress find the entry.
    m_waiting.insert(id, waiting);
    Wire *wire = m_wire;
    ThreadHandOver::handOver(wire);
    QMetaObject::invokeMethod(
        wire, [wire, job = std::move(job)]() mutable { wire->start(std::move(job)); }, Qt::QueuedConnection);
    // Disconnected once the call has ended; otherwise a long-lived context would collect one
    // connection per call. Without a context it stays empty, and disconnecting it does nothing.
    QMetaObject::Connection cancel;
    if (context)
        cancel = connect(context, &QObject::destroyed, this, [this, id] { abort(id); });
    LORVANS_UNITY_ID::Arrival arrival{waiting.get()};
    co_await arrival;
    // This object may be gone by now (its end told the waiting); only locals from here on.
    QObject::disconnect(cancel);
    HttpResult result = std::move(*waiting->result);
    co_return result;
}

// Runs on the owner's thread. An unknown id belongs to a call that was cancelled before, and its
// late result is dropped.
void ChunkConnection::finish(quint64 id, HttpResult result) {
    ThreadHandOver::takeOver(this);
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return;
    const std::shared_ptr<Waiting> waiting = *it;
    // Removed before the resume, because the resumed code may call send() again or destroy this
    // object; after the resume no member is touched.
    m_waiting.erase(it);
    if (waiting->result)
        return;
    waiting->result = std::move(result);
    if (waiting->handle)
        waiting->handle.resume();
}

// Reports that arrive after the call has ended find no entry and are dropped. The local shared_ptr
// keeps the callback alive even if it ends the call itself.
void ChunkConnection::progressOf(quint64 id, qint64 sent, qint64 total) {
    ThreadHandOver::takeOver(this);
    const std::shared_ptr<Waiting> waiting = m_waiting.value(id);
    if (waiting && !waiting->result && waiting->progress)
        waiting->progress(sent, total);
}

// Answers the caller at once without waiting for the wire's thread. The queued message follows the
// job's start, and a result the wire posted in the meantime no longer finds its id in finish().
void ChunkConnection::abort(quint64 id) {
    Wire *wire = m_wire;
    QMetaObject::invokeMethod(
        wire, [wire, id] { wire->abort(id); }, Qt::QueuedConnection);
    finish(id, Unexpected(TransportError{TransportErrorKind::cancel, QStringLiteral("cancelled")}));
}
