#include "ApiPostBloc.h"

#include "common/Log.h"

#include "ApiTransport.h"
#include "TokenStore.h"

#include <QPointer>

ApiPostBloc::ApiPostBloc(QObject *parent)
    : ApiBloc(parent) {}

void ApiPostBloc::add(const ApiPostEvent &event) {
    handle(event);
}

QCoro::Task<> ApiPostBloc::handle(ApiPostEvent event) {
    QPointer<ApiPostBloc> self(this);
    publish(ApiAwaitState{});
    // A request that works signed out carries no token, so a stale one cannot spoil it.
    std::optional<QString> token;
    if (!event.signedOut)
        token = co_await TokenStore::read();
    if (!self)
        co_return;

    // Without a token only Accept goes out; with one, the full JSON set and the token.
    ApiCall request = call(QByteArrayLiteral("POST"), ApiTransport::resolve(event.path),
                           token ? Headers::Json : Headers::AcceptOnly, token);
    request.jsonBody = event.data;
    request.keyOrder = event.keyOrder;
    request.secrets = event.secretValues();
    const std::optional<HttpAnswer> result = co_await exchange(std::move(request), "error other  =");
    if (!result)
        co_return;
    const HttpAnswer &answer = *result;
    const StatusRule rule = StatusMap::rule(ApiMachine::Post, answer.statusCode);
    printStatusLine(rule.line, answer);
    if (rule.outcome == StatusOutcome::Answer)
        publishAnswer("_post", answer, event, false);
    else
        publishStatusError(rule.outcome, answer);
}
