#include "ApiRegBloc.h"

#include "common/Log.h"

#include "ApiExceptionModel.h"
#include "ApiTransport.h"
#include "Notices.h"
#include "endpoints/User.h"

#include <QPointer>

ApiRegBloc::ApiRegBloc(QObject *parent)
    : ApiBloc(parent) {
    qCInfo(lcApi, "ApiRegBloc");
}

void ApiRegBloc::add(const ApiRegisterEvent &event) {
    handle(event);
}

QCoro::Task<> ApiRegBloc::handle(ApiRegisterEvent event) {
    QPointer<ApiRegBloc> self(this);
    publish(ApiAwaitState{});
    qCInfo(lcApi, "_register");

    ApiCall request = call(QByteArrayLiteral("POST"), ApiTransport::resolve(Endpoints::User::registerPath()),
                           Headers::None);
    request.jsonBody = Endpoints::User::registerBody(event);
    request.keyOrder = Endpoints::User::registerKeyOrder();
    request.secrets = {event.password, event.password1};
    const std::optional<HttpAnswer> result = co_await exchange(std::move(request));
    if (!result)
        co_return;
    const HttpAnswer answer = *result;
    const int status = answer.statusCode;
    const StatusRule rule = StatusMap::rule(ApiMachine::Register, status);
    printStatusLine(rule.line, answer);
    if (rule.outcome != StatusOutcome::Answer) {
        // Registration's own notice: the server's account of its failure, before the error.
        if (ApiTransport::statusClass(status) == 500) {
            if (const auto exception = ApiExceptionModel::fromJson(answer.body))
                Notices::show(answer.redacted(exception->detail), 3);
        }
        publishStatusError(rule.outcome, answer);
        co_return;
    }
    const QJsonValue data = answer.body.toObject().value(QStringLiteral("data"));
    // Checked before the stored token is touched: an unusable answer leaves it as it was.
    if (!answer.body.isObject() || !(data.isString() || data.isNull() || data.isUndefined())) {
        publishUnexpected("_register", answer);
        co_return;
    }
    if (!issuedTokenUsable(data)) {
        // A token with a line break or of any length would go into every later request.
        HttpAnswer masked = answer;
        masked.secrets << data.toString();
        publishUnexpected("_register", masked);
        co_return;
    }
    if (co_await replaceToken(data, status))
        publish(ApiRegisterSuccessfulState{});
}
