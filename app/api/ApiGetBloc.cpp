/*
 * Runs a GET with the stored token and, if the server calls that token invalid, once more without
 * it. The token is read once per event and kept in the coroutine, so a sign-in meanwhile does not
 * change a request under way. Only the last answer reaches the status rule and is published.
 */
#include "ApiGetBloc.h"

#include "common/Log.h"

#include "ApiTransport.h"
#include "JsonDisplay.h"
#include "Notices.h"
#include "TokenStore.h"
#include "generated/S.h"

#include <QPointer>

ApiGetBloc::ApiGetBloc(QObject *parent)
    : ApiBloc(parent) {}

// The task is dropped on purpose: the coroutine runs on by itself with its own copy of the event.
void ApiGetBloc::add(const ApiGetEvent &event) {
    handle(event);
}

QCoro::Task<bool> ApiGetBloc::forgetRefused(QString refused) {
    const std::optional<QString> stored = co_await TokenStore::read();
    // Of two GETs refused with the same token, the first clears the store; the second then finds
    // no match and shows no second notice.
    if (stored != refused)
        co_return false;
    co_return co_await TokenStore::write(std::nullopt);
}

QCoro::Task<> ApiGetBloc::handle(ApiGetEvent event) {
    QPointer<ApiGetBloc> self(this);
    publish(ApiAwaitState{});
    std::optional<QString> token = co_await TokenStore::read();
    if (!self)
        co_return;

    std::optional<HttpAnswer> result;
    for (bool again = true; again;) {
        again = false;
        // Built anew on each pass, because exchange() consumes the call and the token may have
        // been dropped.
        result = co_await exchange([&] {
            ApiCall request =
                call(QByteArrayLiteral("GET"), ApiTransport::resolve(event.path, event.data, event.keyOrder),
                     Headers::Json, token);
            request.secrets = event.secretValues();
            return request;
        }());
        if (!result)
            co_return;
        if (ApiTransport::statusClass(result->statusCode) == 400 &&
            jsonDisplay(result->body) == QStringLiteral("{detail: Invalid token.}")) {
            // Refused without a token: no token of ours was judged, the answer stands.
            if (!token)
                break;
            const bool signedOut = co_await forgetRefused(*token);
            if (!self)
                co_return;
            if (signedOut) {
                qCInfo(lcApi, "token refused by the server: signed out");
                Notices::show(S::of(nullptr).o_signed_out(), 4);
            }
            // Once more as somebody signed out: a GET changes nothing on the server.
            token.reset();
            // Runs at most once: with token now empty, a second refusal leaves the loop through
            // the break above.
            again = true;
        }
    }
    const HttpAnswer &answer = *result;
    const StatusRule rule = StatusMap::rule(ApiMachine::Get, answer.statusCode);
    printStatusLine(rule.line, answer);
    if (rule.outcome == StatusOutcome::Answer)
        publishAnswer("_get", answer, event, true);
    else
        publishStatusError(rule.outcome, answer);
}
