#include "ApiPostBloc.h"

#include "ApiTransport.h"
#include "ExceptionText.h"
#include "JsonDisplay.h"
#include "TokenStore.h"
#include "UserAgent.h"

#include <QPointer>

ApiPostBloc::ApiPostBloc(QObject *parent)
    : ApiBloc(parent) {}

void ApiPostBloc::add(const ApiPostEvent &event) {
    handle(event);
}

QCoro::Task<> ApiPostBloc::handle(ApiPostEvent event) {
    QPointer<ApiPostBloc> self(this);
    publish(ApiAwaitState{});
    const std::optional<QString> token = co_await TokenStore::read();
    if (!self)
        co_return;

    ApiCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = ApiTransport::resolve(event.path);
    call.jsonBody = event.data;
    call.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (token) {
        call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        call.headers.append({QByteArrayLiteral("User-Agent"), getInfoApp().toUtf8()});
        // The token goes to the platform's server only, never to a full URL elsewhere.
        if (ApiTransport::isServerUrl(call.url))
            call.headers.append(
                {QByteArrayLiteral("Authorization"), QStringLiteral("Token %1").arg(*token).toUtf8()});
    }

    const HttpResult result = co_await ApiTransport::send(std::move(call), this);
    if (!self)
        co_return;
    if (!result) {
        qInfo("error other  =%s", qUtf8Printable(result.error().description));
        publishError(ExceptionText::kuvExceptionTextError(result.error().kind), std::nullopt);
        co_return;
    }
    const HttpAnswer &answer = *result;
    const int status = answer.statusCode;
    if (ApiTransport::statusClass(status) == 200) {
        if (answer.body.isObject())
            publish(ApiSuccessfulState{answer.body.toObject()});
        else if (ApiTransport::isEmptyBody(answer.body)) // e.g. 204 No Content
            publish(ApiSuccessfulState{});
        else
            publishUnexpected("_post", answer);
    } else if (status == 401 || status == 403) {
        publishError(ExceptionText::standartExceptionTextError(StandartExceptionType::login_error), status);
    } else {
        qInfo("_post error other  = %d %s", status, qUtf8Printable(answer.excerpt()));
        publishBodyError(answer);
    }
}
