/*
 * Sends a GET without the token and folds every outcome into a JSON object or an OpenGetError.
 * open_get() builds the call, awaits the transport and then branches on the status class. Failed
 * answers go through failWith(), which wraps what the server said so that OpenGetError::text() can
 * display it. A request that got no answer carries only its transport error, and client errors
 * raise a notice before they return.
 */
#include "OpenGet.h"

#include "common/Log.h"

#include "ApiTransport.h"
#include "ErrorResponseModel.h"
#include "ExceptionText.h"
#include "JsonDisplay.h"
#include "Notices.h"
#include "UserAgent.h"

#include <QJsonArray>

namespace {

using OpenGetResult = Result<QJsonObject, OpenGetError>;

QJsonObject wrapped(const QJsonValue &data) {
    return QJsonObject{{QStringLiteral("info"), QStringLiteral("open_get")},
                       {QStringLiteral("data"), data},
                       {QStringLiteral("log"), QString()}};
}

QJsonValue badAnswer() {
    return ExceptionText::transportText(TransportErrorKind::badResponse);
}

OpenGetResult failWith(const QJsonValue &data, int status) {
    return Unexpected(OpenGetError{wrapped(data), status, std::nullopt});
}

} // namespace

// The transport error is tested first because message is empty in that case and would display as
// "{}".
QString OpenGetError::text() const {
    if (transport)
        return ExceptionText::transportText(transport->kind);
    return jsonDisplay(message);
}

QCoro::Task<OpenGetResult> open_get(QString url, qint64 maxBodyBytes) {
    ApiCall call;
    call.method = QByteArrayLiteral("GET");
    call.url = ApiTransport::resolve(url);
    call.maxBodyBytes = maxBodyBytes;
    call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    call.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    call.headers.append({QByteArrayLiteral("User-Agent"), getInfoApp().toUtf8()});
    qCInfo(lcApi, " ------- open_get");

    const HttpResult result = co_await ApiTransport::send(std::move(call));
    if (!result)
        co_return Unexpected(OpenGetError{{}, std::nullopt, result.error()});

    const HttpAnswer answer = *result;
    const int status = answer.statusCode;
    const bool empty = ApiTransport::isEmptyBody(answer.body);
    // A page that is not JSON at all (a proxy's HTML) goes to the console and is only named.
    if (!answer.json && !empty)
        qCInfo(lcApi, "open_get answer %d is not JSON: %s", status, qUtf8Printable(answer.excerpt()));
    // An empty body passes through as it is, while a non-JSON one is replaced by the bad-answer
    // text, so an HTML page never reaches the user.
    const QJsonValue body = answer.json || empty ? answer.body : badAnswer();
    switch (ApiTransport::statusClass(status)) {
    case 200:
        qCInfo(lcApi, "is ok _get");
        if (body.isObject())
            co_return body.toObject();
        if (body.isArray())
            co_return wrapped(body);
        // A success without a body counts as an empty object, not as an error.
        if (empty)
            co_return QJsonObject{};
        if (answer.json)
            qCInfo(lcApi, "open_get unexpected answer %d: %s", status, qUtf8Printable(answer.excerpt()));
        // What is left is a bare JSON scalar or a non-JSON page: the call fails although the
        // status is a success, and the error keeps that status.
        co_return failWith(body, status);
    case 400: {
        // For 404 the body is ignored: both the notice and the error carry the text for the
        // status.
        if (status == 404) {
            qCInfo(lcApi, "is 404 _get");
            const QString text = ExceptionText::standardExceptionTextError(qint64(status));
            Notices::show(text, 4);
            co_return failWith(text, status);
        }
        // Mostly a JSON text; anything else is shown in its display form.
        Notices::show(empty ? ExceptionText::standardExceptionTextError(qint64(status)) : jsonDisplay(body),
                      4);
        co_return failWith(body, status);
    }
    default:
        // A body that reads as an error record is passed on in the record's own JSON form, any
        // other as it came; no notice is shown here.
        if (const auto record = ErrorResponseModel::fromJson(body))
            co_return failWith(record->toJson(), status);
        co_return failWith(body, status);
    }
}
