/*
 * Signs in with name and password and turns the answer into a stored token. Notices, status errors
 * and unusable answers are dealt with first, so the token store is touched only by an answer that
 * passed all checks. Success is published last, once the store has taken the change.
 */
#include "ApiLoginBloc.h"

#include "common/Log.h"

#include "ApiTransport.h"
#include "Notices.h"
#include "endpoints/User.h"
#include "generated/S.h"

#include <QPointer>

ApiLoginBloc::ApiLoginBloc(QObject *parent)
    : ApiBloc(parent) {
    qCInfo(lcApi, "ApiLoginBloc");
}

void ApiLoginBloc::add(const ApiLoginEvent &event) {
    handle(event);
}

QCoro::Task<> ApiLoginBloc::handle(ApiLoginEvent event) {
    QPointer<ApiLoginBloc> self(this);
    publish(ApiAwaitState{});

    // Headers::None and no token argument: call() adds no header at all.
    ApiCall request =
        call(QByteArrayLiteral("POST"), ApiTransport::resolve(Endpoints::User::loginPath()), Headers::None);
    request.jsonBody = Endpoints::User::loginBody(event);
    request.keyOrder = Endpoints::User::loginKeyOrder();
    request.secrets = {event.password};
    // A value here also means the machine still exists, since exchange() gives none when it is
    // gone.
    const std::optional<HttpAnswer> result = co_await exchange(std::move(request), "_login error other  =");
    if (!result)
        co_return;
    const HttpAnswer answer = *result;
    const int status = answer.statusCode;
    const StatusRule rule = StatusMap::rule(ApiMachine::Login, status);
    printStatusLine(rule.line, answer);
    if (rule.outcome != StatusOutcome::Answer) {
        // Sign-in's own notices come before the error.
        const int statusClass = ApiTransport::statusClass(status);
        if (statusClass == 400)
            Notices::show(S::of(nullptr).o_error_login(), 4);
        else if (statusClass == 500)
            Notices::show(S::of(nullptr).remove_account(), 4);
        publishStatusError(rule.outcome, answer);
        co_return;
    }
    // toObject() of a body that is no object is empty, so issued is undefined there as well; only
    // the isObject() test below tells this from an object without the member.
    const QJsonValue issued = answer.body.toObject().value(QStringLiteral("auth_token"));
    // Checked before the stored token is touched: an unusable answer leaves it as it was.
    if (!answer.body.isObject() || !(issued.isString() || issued.isNull() || issued.isUndefined())) {
        publishUnexpected("_login", answer);
        co_return;
    }
    if (!issuedTokenUsable(issued)) {
        // A token with a line break or of any length would go into every later request.
        HttpAnswer masked = answer;
        // The refused token is added to the secrets of a copy, so that the excerpt printed and
        // reported does not show it.
        masked.secrets << issued.toString();
        publishUnexpected("_login", masked);
        co_return;
    }
    // On false there is nothing left to do: the error is out or the machine is gone.
    if (co_await replaceToken(issued, status))
        publish(ApiLoginSuccessfulState{});
}
