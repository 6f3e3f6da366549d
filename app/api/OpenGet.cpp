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
    return ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse);
}

OpenGetResult failWith(const QJsonValue &data, int status) {
    return Unexpected(OpenGetError{wrapped(data), status, std::nullopt});
}

} // namespace

QString OpenGetError::text() const {
    if (transport)
        return ExceptionText::kuvExceptionTextError(transport->kind);
    return jsonDisplay(message);
}

QCoro::Task<OpenGetResult> open_get(QString url) {
    ApiCall call;
    call.method = QByteArrayLiteral("GET");
    call.url = ApiTransport::resolve(url);
    call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    call.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    call.headers.append({QByteArrayLiteral("User-Agent"), getInfoApp().toUtf8()});
    qCInfo(lcApi, " ------- open_get");

    const HttpResult result = co_await ApiTransport::send(std::move(call));
    if (!result)
        co_return Unexpected(OpenGetError{{}, std::nullopt, result.error()});

    const HttpAnswer answer = *result;
    const int status = answer.statusCode;
    const QJsonValue &body = answer.body;
    switch (ApiTransport::statusClass(status)) {
    case 200:
        qCInfo(lcApi, "is ok _get");
        if (body.isObject())
            co_return body.toObject();
        if (body.isArray())
            co_return wrapped(body);
        if (ApiTransport::isEmptyBody(body))
            co_return QJsonObject{};
        qCInfo(lcApi, "open_get unexpected answer %d: %s", status, qUtf8Printable(answer.excerpt()));
        co_return failWith(answer.json ? body : badAnswer(), status);
    case 400: {
        if (status == 404) {
            qCInfo(lcApi, "is 404 _get");
            const QString text = ExceptionText::standardExceptionTextError(qint64(status));
            Notices::show(text, 4);
            co_return failWith(text, status);
        }
        // Mostly a JSON text; anything else is shown in its display form, and a page that is
        // not JSON at all (a proxy's HTML) is only named.
        if (!answer.json)
            qCInfo(lcApi, "open_get answer %d is not JSON: %s", status, qUtf8Printable(answer.excerpt()));
        const QString shown = ApiTransport::isEmptyBody(body)
                                  ? ExceptionText::standardExceptionTextError(qint64(status))
                                  : (answer.json ? jsonDisplay(body) : badAnswer().toString());
        Notices::show(shown, 4);
        co_return failWith(answer.json ? body : QJsonValue(shown), status);
    }
    default:
        if (const auto record = ErrorResponseModel::fromJson(body))
            co_return failWith(record->toJson(), status);
        if (!answer.json)
            qCInfo(lcApi, "open_get answer %d is not JSON: %s", status, qUtf8Printable(answer.excerpt()));
        co_return failWith(answer.json ? body : badAnswer(), status);
    }
}
