#pragma once
// One HTTP exchange with the platform's server over the shared client: every
// status is an answer, the body is decoded as JSON (or kept as a text), and a
// request that gets no answer comes back as a TransportError. Connect and
// receive time-outs are 60 s unless a test sets shorter ones.

#include "TransportError.h"
#include "common/Result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QObject;

// A status and the decoded body: JSON of any type, or the text when the body is not JSON.
struct HttpAnswer {
    int statusCode = 0;
    QJsonValue body;
    // False when the body did not read as JSON (an HTML error page from a proxy, say):
    // body then holds the raw text, which is for the console and the error log only.
    bool json = true;
    // Values the request carried that no text made from this answer may show (a code, a
    // password, a one-time token), in case the server echoes them.
    QStringList secrets;

    // The start of a raw body for a console line or the error log: never more than a few
    // kilobytes, whatever the server sent, with the secrets masked.
    QString excerpt() const;
    // The text with the secrets masked.
    QString redacted(const QString &text) const;
};

struct ApiCall {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sent as JSON with Content-Type application/json (the server picks its parser by that type).
    std::optional<QJsonObject> jsonBody;
    // The order of jsonBody's keys on the wire (see ApiTransport::jsonText).
    QStringList keyOrder;
    // The most an answer body may hold; 0: the limit of the destination (see answerLimit).
    qint64 maxBodyBytes = 0;
    // Values in the body that are secrets: masked in every text made from the answer.
    QStringList secrets;
    // A ready body of another kind (a multipart form), sent as it is; the caller names its
    // Content-Type among the headers. Used instead of jsonBody. Unlike a JSON body that
    // changes data, the network stack may send it a second time on a broken connection,
    // so it is for requests that say the same thing when repeated (a file's chunks).
    std::optional<QByteArray> rawBody;
    // Time-outs of this call, when they differ from the shared ones (file transfers).
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> timeouts;
    // Told how much of the body has gone out (bytes sent, bytes in all).
    std::function<void(qint64, qint64)> uploadProgress;
};

using HttpResult = Result<HttpAnswer, TransportError>;

class ApiTransport {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{60000};
        std::chrono::milliseconds receive{60000};
    };
    static Timeouts timeouts();
    static void setTimeouts(Timeouts timeouts);

    // A path under Urls::URL(), or a full http(s) URL taken as it is; query items are
    // percent-encoded so that '&', '=', '+' and '#' in a value stay in that value, and
    // follow keyOrder (the rest sorted).
    static QUrl resolve(const QString &path, const QJsonObject &query = {}, const QStringList &keyOrder = {});
    // The object as compact JSON with the keys named in keyOrder first, in that order, then
    // the others sorted.
    static QByteArray jsonText(const QJsonObject &object, const QStringList &keyOrder = {});
    // The keys of the object in wire order.
    static QStringList orderedKeys(const QJsonObject &object, const QStringList &keyOrder);

    // What is read of an answer at most: a body past it is refused as a bad answer before
    // it fills the memory. The platform's answers are pages of a list; other services name
    // their own limit.
    static constexpr qint64 kServerAnswerLimit = 8ll * 1024 * 1024;
    static constexpr qint64 kOtherAnswerLimit = 2ll * 1024 * 1024;
    static qint64 answerLimit(const ApiCall &call);
    // Bodies larger than this are decoded on a worker thread, so the UI does not wait for it.
    static constexpr qint64 kDecodeOnWorkerBytes = 256 * 1024;
    // Methods that change data on the server: never sent a second time by the network stack.
    static bool changesData(const QByteArray &method);
    // True when the URL points at the platform's server (same scheme, host and port).
    static bool isServerUrl(const QUrl &url);
    // 100, 200, 300, 400 or 500 by the first digit of a valid status; -1 otherwise.
    static int statusClass(int statusCode);
    // JSON of any type (also a bare text, number, true/false/null), else the body as text.
    static QJsonValue decodeBody(const QByteArray &raw, bool *isJson = nullptr);
    // The answer as the machines see it.
    static HttpAnswer answer(int statusCode, const QByteArray &raw);
    // How much of a raw body reaches a console line or the error log.
    static constexpr int kExcerptLength = 4096;
    static QString excerpt(const QString &text);
    // Masks every secret in the text. A secret shorter than four characters is masked only
    // where it stands as a word of its own, so that a message is not cut to pieces.
    static QString redact(QString text, QStringList secrets);
    static constexpr int kMinSecretLength = 4;
    // True for an empty or blank body.
    static bool isEmptyBody(const QJsonValue &body);

    // Sends the call. When context is destroyed first, the request is aborted.
    static QCoro::Task<HttpResult> send(ApiCall call, QObject *context = nullptr);
};
