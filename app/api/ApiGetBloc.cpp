#include "ApiGetBloc.h"

#include "common/Log.h"

#include "ApiTransport.h"
#include "ErrorResponseModel.h"
#include "ExceptionText.h"
#include "JsonDisplay.h"
#include "TokenStore.h"

#include <QPointer>

ApiGetBloc::ApiGetBloc(QObject *parent)
    : ApiBloc(parent) {}

void ApiGetBloc::add(const ApiGetEvent &event) {
    handle(event);
}

QCoro::Task<> ApiGetBloc::handle(ApiGetEvent event) {
    QPointer<ApiGetBloc> self(this);
    publish(ApiAwaitState{});
    const std::optional<QString> token = co_await TokenStore::read();
    if (!self)
        co_return;

    const std::optional<HttpAnswer> result = co_await exchange([&] {
        ApiCall request = call(QByteArrayLiteral("GET"), ApiTransport::resolve(event.path, event.data),
                               Headers::Json, token);
        request.secrets = event.secretValues();
        return request;
    }());
    if (!result)
        co_return;
    const HttpAnswer &answer = *result;
    const int status = answer.statusCode;
    switch (ApiTransport::statusClass(status)) {
    case 200:
        qCInfo(lcApi, "is ok _get");
        if (answer.body.isArray())
            publish(ApiSuccessfulState{wrapList(QStringLiteral("not_server"), answer.body.toArray())});
        else if (answer.body.isObject())
            publish(ApiSuccessfulState{answer.body.toObject()});
        else if (ApiTransport::isEmptyBody(answer.body))
            publish(ApiSuccessfulState{});
        else
            publishUnexpected("_get", answer);
        break;
    case 400:
        if (jsonDisplay(answer.body) == QStringLiteral("{detail: Invalid token.}")) {
            co_await TokenStore::write(std::nullopt);
            if (!self)
                co_return;
        }
        publishBodyError(answer);
        break;
    default: {
        qCInfo(lcApi, "%s", qUtf8Printable(answer.excerpt()));
        if (const auto record = ErrorResponseModel::fromJson(answer.body))
            publishError(answer.redacted(ExceptionText::infoText(record->info).value_or(record->info)),
                         status);
        else
            publishBodyError(answer);
        break;
    }
    }
}
