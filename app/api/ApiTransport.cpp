#include "ApiTransport.h"

#include "HttpClient.h"
#include "JsonDisplay.h"
#include "Urls.h"
#include "common/PoolJob.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace {

ApiTransport::Timeouts &currentTimeouts() {
    static ApiTransport::Timeouts t;
    return t;
}

QByteArray encodeQueryPart(const QString &s) {
    // Everything but the unreserved characters is escaped, '+' and '&' included.
    return QUrl::toPercentEncoding(s);
}

void appendQueryItem(QByteArray &query, const QString &key, const QJsonValue &value) {
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items)
            appendQueryItem(query, key, item);
        return;
    }
    if (!query.isEmpty())
        query += '&';
    query += encodeQueryPart(key);
    query += '=';
    if (!value.isNull() && !value.isUndefined())
        query += encodeQueryPart(jsonDisplay(value));
}

std::optional<TransportErrorKind> kindOfNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::OperationCanceledError:
        return TransportErrorKind::cancel;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportErrorKind::badCertificate;
    case QNetworkReply::TimeoutError:
        return TransportErrorKind::connectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    // The connection broke after a request that changes data went out (see OneShotBody).
    case QNetworkReply::ContentReSendError:
        return TransportErrorKind::connectionError;
    default:
        return TransportErrorKind::unknown;
    }
}

// A request body that can be read once. When a connection breaks after a request went out,
// Qt sends the request again on a new connection if it can rewind the body; a request that
// changes data must not be repeated behind the user's back (a second project, a second
// complaint), so this body cannot be rewound and the break ends the request with an error.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        std::copy_n(m_data.constData() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

QByteArray jsonValueText(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Errors that mean the exchange broke off, even when a status line had arrived.
// Awaits the end of a reply: its finished(), or its deletion unfinished (its manager went,
// as at the end of a run). QCoro's awaiter of a reply waits for finished() alone, which a
// deleted reply never sends, and would leave this frame and every frame awaiting it
// suspended for good.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply *reply)
        : m_reply(reply) {}
    // GCC 12 copies a named awaiter into the frame before it suspends: a copy takes the reply
    // alone, never the connections of the one it copies.
    ReplyEnd(const ReplyEnd &other)
        : m_reply(other.m_reply) {}
    ReplyEnd &operator=(const ReplyEnd &) = delete;
    ~ReplyEnd() { forget(); }

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle) {
        const auto resume = [this, handle] {
            forget();
            handle.resume();
        };
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, resume);
        m_gone = QObject::connect(m_reply, &QObject::destroyed, resume);
    }
    // False when the reply went unfinished.
    bool await_resume() const noexcept { return !m_reply.isNull(); }

private:
    void forget() {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_gone);
    }

    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_gone;
};

// Built here, outside the coroutine: GCC 12 miscompiles braced lists there.
HttpResult wentUnfinished() {
    return Unexpected(
        TransportError{TransportErrorKind::cancel, QStringLiteral("the request went unfinished")});
}

bool brokeOff(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code <= 9) || code == QNetworkReply::UnknownNetworkError ||
           (code >= 101 && code <= 199);
}

} // namespace

ApiTransport::Timeouts ApiTransport::timeouts() {
    return currentTimeouts();
}

void ApiTransport::setTimeouts(Timeouts timeouts) {
    currentTimeouts() = timeouts;
}

QUrl ApiTransport::resolve(const QString &path, const QJsonObject &query, const QStringList &keyOrder) {
    QUrl url;
    if (path.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        url = QUrl(path);
    } else {
        url = QUrl(Urls::URL() + (path.startsWith(u'/') ? path : u'/' + path));
    }
    if (!query.isEmpty()) {
        QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
        for (const QString &key : orderedKeys(query, keyOrder))
            appendQueryItem(encoded, key, query.value(key));
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

QStringList ApiTransport::orderedKeys(const QJsonObject &object, const QStringList &keyOrder) {
    QStringList keys;
    for (const QString &key : keyOrder) {
        if (object.contains(key) && !keys.contains(key))
            keys.append(key);
    }
    const QStringList sorted = object.keys();
    for (const QString &key : sorted) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QByteArray ApiTransport::jsonText(const QJsonObject &object, const QStringList &keyOrder) {
    if (keyOrder.isEmpty())
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    // A QJsonObject sorts its keys; the text is written key by key to keep the order.
    QByteArray out = "{";
    const QStringList keys = orderedKeys(object, keyOrder);
    for (const QString &key : keys) {
        if (out.size() > 1)
            out += ',';
        out += jsonValueText(key) + ':' + jsonValueText(object.value(key));
    }
    return out + '}';
}

qint64 ApiTransport::answerLimit(const ApiCall &call) {
    if (call.maxBodyBytes > 0)
        return call.maxBodyBytes;
    return isServerUrl(call.url) ? kServerAnswerLimit : kOtherAnswerLimit;
}

bool ApiTransport::changesData(const QByteArray &method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

bool ApiTransport::isServerUrl(const QUrl &url) {
    const QUrl server(Urls::serverOrigin());
    const auto defaultPort = [](const QUrl &u) { return u.scheme() == QStringLiteral("https") ? 443 : 80; };
    return url.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(url)) == server.port(defaultPort(server));
}

int ApiTransport::statusClass(int statusCode) {
    if (statusCode >= 100 && statusCode <= 599)
        return statusCode / 100 * 100;
    return -1;
}

QJsonValue ApiTransport::decodeBody(const QByteArray &raw, bool *isJson) {
    // Wrapping in an array lets bare values ("text", 5, null) parse as well.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + raw + ']', &error);
    const bool parsed = error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
    if (isJson)
        *isJson = parsed;
    if (parsed)
        return doc.array().at(0);
    return QJsonValue(QString::fromUtf8(raw));
}

HttpAnswer ApiTransport::answer(int statusCode, const QByteArray &raw) {
    HttpAnswer a;
    a.statusCode = statusCode;
    a.body = decodeBody(raw, &a.json);
    return a;
}

QString ApiTransport::excerpt(const QString &text) {
    // Binary (a compressed or image body) is named, never printed.
    const auto binary = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
        return c == QChar::ReplacementCharacter || c == QChar::Null ||
               (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t');
    });
    if (binary != text.cend())
        return QStringLiteral("<%1 characters, not text>").arg(text.size());
    if (text.size() <= kExcerptLength)
        return text;
    QString cut = text.left(kExcerptLength);
    // Never split a surrogate pair.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + QStringLiteral("… (%1 characters in all)").arg(text.size());
}

QString HttpAnswer::excerpt() const {
    // Masked before the cut, so that no secret survives in halves.
    return ApiTransport::excerpt(redacted(json ? jsonDisplay(body) : body.toString()));
}

QString HttpAnswer::redacted(const QString &text) const {
    return ApiTransport::redact(text, secrets);
}

QString ApiTransport::redact(QString text, QStringList secrets) {
    // Longest first: a secret inside another one must not leave the rest of the longer one.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const QString mask = QStringLiteral("***");
    for (const QString &secret : std::as_const(secrets)) {
        if (secret.isEmpty())
            continue;
        if (secret.size() >= kMinSecretLength) {
            text.replace(secret, mask);
        } else {
            const QRegularExpression alone(QStringLiteral("(?<![\\p{L}\\p{N}_])") +
                                           QRegularExpression::escape(secret) +
                                           QStringLiteral("(?![\\p{L}\\p{N}_])"));
            text.replace(alone, mask);
        }
    }
    return text;
}

bool ApiTransport::isEmptyBody(const QJsonValue &body) {
    return body.isString() && body.toString().trimmed().isEmpty();
}

QCoro::Task<HttpResult> ApiTransport::send(ApiCall call, QObject *context) {
    // What a frame resumed by the end of the run asks for is never sent: the shared client
    // is being torn down.
    if (QCoreApplication::closingDown())
        co_return wentUnfinished();
    QNetworkRequest request(call.url);
    bool carriesToken = false;
    bool hasContentType = false;
    for (const auto &[name, value] : std::as_const(call.headers)) {
        request.setRawHeader(name, value);
        carriesToken = carriesToken || name.compare("Authorization", Qt::CaseInsensitive) == 0;
        hasContentType = hasContentType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    QByteArray payload;
    if (call.jsonBody) {
        if (!hasContentType)
            request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        payload = jsonText(*call.jsonBody, call.keyOrder);
    }
    // Only reads follow redirects, and a request with the token never leaves the origin.
    if (call.method != "GET")
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    else if (carriesToken)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkAccessManager &nam = HttpClient::manager();
    QNetworkReply *reply = nullptr;
    if (call.rawBody) {
        // Handed over whole: the HTTP thread reads it without asking this thread for each
        // piece. Qt may send it again on a broken connection, which a file transfer's
        // requests allow (a chunk names its place in the file).
        payload = *call.rawBody;
        call.rawBody.reset();
        reply = nam.sendCustomRequest(request, call.method, payload);
    } else if (changesData(call.method)) {
        // Read straight from the one-shot body, which Qt cannot rewind to send it again.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
        auto *body = new OneShotBody(payload);
        reply = nam.sendCustomRequest(request, call.method, body);
        body->setParent(reply);
    } else {
        reply = call.jsonBody ? nam.sendCustomRequest(request, call.method, payload)
                              : nam.sendCustomRequest(request, call.method);
    }
    // The owner going away aborts the request, which resumes this frame at once. The reply
    // goes too: a request with a body starts on the next turn of the event loop, and Qt
    // would still send an aborted one then and report it finished a second time.
    QMetaObject::Connection cancel;
    if (context)
        cancel = QObject::connect(context, &QObject::destroyed, reply, [reply] {
            reply->abort();
            delete reply;
        });

    Timeouts limits = currentTimeouts();
    if (call.timeouts)
        limits = Timeouts{call.timeouts->first, call.timeouts->second};
    std::optional<TransportErrorKind> timedOut;
    QTimer connectTimer;
    QTimer receiveTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = TransportErrorKind::connectionTimeout;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = TransportErrorKind::receiveTimeout;
        reply->abort();
    });
    // Connected once bytes of the request go out (or TLS is up); from the moment the
    // request is sent, the receive limit applies between pieces of the answer.
    const auto connected = [&connectTimer] { connectTimer.stop(); };
    const auto receiving = [&connectTimer, &receiveTimer, limits] {
        connectTimer.stop();
        if (limits.receive.count() > 0)
            receiveTimer.start(limits.receive);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, &connectTimer, connected);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer, [connected](qint64 sent, qint64) {
        if (sent > 0)
            connected();
    });
    if (call.uploadProgress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, &receiveTimer, call.uploadProgress);
    QObject::connect(reply, &QNetworkReply::requestSent, &receiveTimer, receiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiveTimer, receiving);
    QObject::connect(reply, &QNetworkReply::readyRead, &receiveTimer, receiving);
    if (limits.connect.count() > 0)
        connectTimer.start(limits.connect);

    // The body is taken as it arrives, so that one past the limit is dropped before Qt
    // has kept all of it.
    const qint64 limit = answerLimit(call);
    QByteArray raw;
    bool tooLarge = false;
    const auto take = [&raw, &tooLarge, reply, limit] {
        if (tooLarge)
            return;
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > limit)
            tooLarge = true;
        else
            raw += reply->read(limit + 1 - raw.size());
        if (raw.size() > limit)
            tooLarge = true;
        if (tooLarge)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiveTimer, take);
    QObject::connect(reply, &QNetworkReply::readyRead, &receiveTimer, take);

    ReplyEnd ending(reply);
    const bool ended = co_await ending;
    QObject::disconnect(cancel);
    if (!ended)
        co_return wentUnfinished();
    // Nothing the reply does from now on may resume this frame, which is about to end.
    QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
    connectTimer.stop();
    receiveTimer.stop();
    reply->deleteLater();
    if (!tooLarge && reply->isOpen())
        take();

    const QNetworkReply::NetworkError error = reply->error();
    const auto failure = [&call](TransportErrorKind kind, const QString &description) {
        return Unexpected(TransportError{kind, redact(description, call.secrets)});
    };
    if (timedOut)
        co_return failure(*timedOut, reply->errorString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        co_return failure(TransportErrorKind::badResponse,
                          QStringLiteral("answer refused (%1): more than %2 bytes")
                              .arg(status.isValid() ? status.toInt() : 0)
                              .arg(limit));
    // Qt flags a success status only when it refused the content itself (a compressed body
    // past its decompression safety check): what is left of the body is no answer.
    if (status.isValid() && statusClass(status.toInt()) == 200 && error != QNetworkReply::NoError &&
        !brokeOff(error))
        co_return failure(TransportErrorKind::badResponse, QStringLiteral("answer refused (%1): %2")
                                                               .arg(status.toInt())
                                                               .arg(reply->errorString().left(200)));
    if (status.isValid() && !brokeOff(error)) {
        const int code = status.toInt();
        HttpAnswer received;
        if (raw.size() > kDecodeOnWorkerBytes) {
            // A large body would hold the UI for a noticeable time while it is parsed. Named,
            // not a temporary in the co_await: GCC 12 corrupts the heap with those. The owner
            // going meanwhile ends the request, as it does while the answer comes.
            QObject *owner = context ? context : QCoreApplication::instance();
            PoolJob<HttpAnswer> decoding =
                PoolJob<HttpAnswer>::run(owner, [code, raw] { return answer(code, raw); });
            std::optional<HttpAnswer> decoded = co_await decoding;
            if (!decoded)
                co_return wentUnfinished();
            received = std::move(*decoded);
        } else {
            received = answer(code, raw);
        }
        received.secrets = call.secrets;
        co_return received;
    }
    const TransportErrorKind kind = kindOfNetworkError(error).value_or(TransportErrorKind::unknown);
    co_return failure(kind, reply->errorString());
}
