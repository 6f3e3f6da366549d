/*
 * Holds the steps the request machines share between sending a call and publishing the state it
 * ends in. A machine builds its request with call(), awaits exchange(), looks up the status rule,
 * prints its line, and then goes to publishStatusError() or handles the success itself. Error
 * paths meet in publishError(), which starts the log report, and states leave through publish(),
 * which updates m_state before listeners hear of it. After exchange() gives nothing or
 * replaceToken() gives false, a caller must simply return: the error is already out or this object
 * is gone.
 */
#include "ApiBloc.h"

#include "common/Log.h"

#include "ApiEvent.h"
#include "ApiTransport.h"
#include "ErrorLog.h"
#include "ErrorResponseModel.h"
#include "ExceptionText.h"
#include "JsonDisplay.h"
#include "TokenStore.h"
#include "UserAgent.h"

#include <QPointer>
#include <QVariant>

ApiBloc::ApiBloc(QObject *parent)
    : QObject(parent) {}

// Requests still under way are aborted through their context (this object).
ApiBloc::~ApiBloc() = default;

void ApiBloc::reset() {
    publish(ApiInitial{});
}

// Two events added back to back both publish ApiAwaitState; the second equals the first and is
// skipped.
void ApiBloc::publish(const ApiState &state) {
    // A default ApiState is ApiInitial, so without m_published a first publication of ApiInitial
    // would count as a repeat and be lost.
    if (m_published && state == m_state)
        return;
    m_state = state;
    m_published = true;
    emit stateChanged(m_state);
}

// Json adds Content-Type, Accept and User-Agent, AcceptOnly just Accept, None nothing. The token
// does not depend on that choice; for a URL that is not the server's it is left out silently and
// the request still goes.
ApiCall ApiBloc::call(const QByteArray &method, const QUrl &url, Headers headers,
                      const std::optional<QString> &token) {
    ApiCall c;
    c.method = method;
    c.url = url;
    if (headers == Headers::Json)
        c.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (headers != Headers::None)
        c.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (headers == Headers::Json)
        c.headers.append({QByteArrayLiteral("User-Agent"), getInfoApp().toUtf8()});
    // The token goes to the platform's server only, never to a full URL elsewhere.
    if (token && ApiTransport::isServerUrl(url))
        c.headers.append(
            {QByteArrayLiteral("Authorization"), QStringLiteral("Token %1").arg(*token).toUtf8()});
    return c;
}

QCoro::Task<std::optional<HttpAnswer>> ApiBloc::exchange(ApiCall call, const char *failureLine) {
    QPointer<ApiBloc> self(this);
    // This object may be deleted while the call is under way, so self is tested before any member
    // is touched.
    const HttpResult result = co_await ApiTransport::send(std::move(call), this);
    if (!self)
        co_return std::nullopt;
    if (!result) {
        // The description follows the line directly, so failureLine must bring its own separator,
        // as in "error other  =".
        if (failureLine)
            qCInfo(lcApi, "%s%s", failureLine, qUtf8Printable(result.error().description));
        // No HTTP answer came, hence no status code.
        publishError(ExceptionText::transportText(result.error().kind), std::nullopt);
        co_return std::nullopt;
    }
    co_return *result;
}

// A number or an object passes here too, so callers must refuse those types before they ask.
bool ApiBloc::issuedTokenUsable(const QJsonValue &issued) {
    return !issued.isString() || issued.toString().isEmpty() || TokenStore::acceptable(issued.toString());
}

// The issued value is taken by copy because it must outlive the suspensions. A null or missing
// token only clears the store and still counts as success.
QCoro::Task<bool> ApiBloc::replaceToken(QJsonValue issued, int statusCode) {
    QPointer<ApiBloc> self(this);
    // The old token goes first, so if writing the new one fails, the previous account's token is
    // not left behind as if the sign-in had kept it.
    bool stored = co_await TokenStore::write(std::nullopt);
    if (stored && issued.isString())
        stored = co_await TokenStore::write(issued.toString());
    // Tested only after both writes: they do not use this object, so the replacement is completed
    // even when the machine goes away in between.
    if (!self)
        co_return false;
    if (!stored)
        publishError(ExceptionText::transportText(TransportErrorKind::unknown), statusCode);
    co_return stored;
}

void ApiBloc::publishError(const QString &message, std::optional<int> statusCode, const QString &rawBody) {
    publishError(ApiErrorState{message, statusCode, std::nullopt}, rawBody);
}

// The report starts even when publish() then skips the state as equal to the current one.
void ApiBloc::publishError(const ApiErrorState &error, const QString &rawBody) {
    if (rawBody.isEmpty())
        error.sendStateLog();
    else
        ErrorLog::send(error, rawBody);
    publish(error);
}

// The raw excerpt goes along only for a body that was not JSON, because bodyMessage() then gives a
// general text that says nothing of the content.
void ApiBloc::publishBodyError(const HttpAnswer &answer) {
    publishError(bodyMessage(answer), answer.statusCode, answer.json ? QString() : answer.excerpt());
}

void ApiBloc::publishUnexpected(const char *who, const HttpAnswer &answer) {
    qCInfo(lcApi, "%s unexpected answer %d: %s", who, answer.statusCode, qUtf8Printable(answer.excerpt()));
    publishError(ExceptionText::transportText(TransportErrorKind::badResponse), answer.statusCode,
                 answer.json ? QString() : answer.excerpt());
}

void ApiBloc::printStatusLine(StatusLine line, const HttpAnswer &answer) {
    switch (line) {
    case StatusLine::None:
        break;
    case StatusLine::Excerpt:
        qCInfo(lcApi, "%s", qUtf8Printable(answer.excerpt()));
        break;
    case StatusLine::GetOk:
        qCInfo(lcApi, "is ok _get");
        break;
    case StatusLine::LoginOk:
        qCInfo(lcApi, "_login is ok");
        break;
    // The status and the excerpt are both printed here; the sign-in line below gives the status
    // alone.
    case StatusLine::PostOther:
        qCInfo(lcApi, "_post error other  = %d %s", answer.statusCode, qUtf8Printable(answer.excerpt()));
        break;
    case StatusLine::LoginOther:
        qCInfo(lcApi, "_login error other  =%d", answer.statusCode);
        break;
    }
}

// Publishes the one error that belongs to the outcome. Outcomes that look for a reason in the body
// fall back to publishBodyError() when it is not there.
void ApiBloc::publishStatusError(StatusOutcome outcome, const HttpAnswer &answer) {
    const int status = answer.statusCode;
    switch (outcome) {
    // Callers branch off Answer themselves. Q_ASSERT_X acts in debug builds only; elsewhere this
    // case publishes nothing.
    case StatusOutcome::Answer:
        Q_ASSERT_X(false, "publishStatusError", "a success is no error");
        break;
    case StatusOutcome::BodyMessage:
        publishBodyError(answer);
        break;
    // A known info word becomes its text, an unknown one is shown as sent. Either way it is
    // redacted, since the server may echo a secret in it.
    case StatusOutcome::ErrorRecord:
        if (const auto record = ErrorResponseModel::fromJson(answer.body))
            publishError(answer.redacted(ExceptionText::infoText(record->info).value_or(record->info)),
                         status);
        else
            publishBodyError(answer);
        break;
    case StatusOutcome::SignInText:
        publishError(ExceptionText::standardExceptionTextError(StandardExceptionType::login_error), status);
        break;
    case StatusOutcome::StatusText:
        // Passed as a number, the status reaches the same overload as a whole-number "data" below.
        publishError(ExceptionText::standardExceptionTextError(qint64(status)), status);
        break;
    // For a body that is not an object, toObject() is empty and data is undefined, which ends in
    // the fallback. isDouble() holds for every JSON number, so the variant type picks out whole
    // ones: 3 is looked up as an error kind, 3.5 is not.
    case StatusOutcome::ReasonInData: {
        const QJsonValue data = answer.body.toObject().value(QStringLiteral("data"));
        if (data.isString())
            publishError(ExceptionText::standardExceptionTextError(data.toString()), status);
        else if (data.isDouble() && data.toVariant().typeId() == QMetaType::LongLong)
            publishError(ExceptionText::standardExceptionTextError(data.toVariant().toLongLong()), status);
        else
            // No reason named: the answer itself says most (e.g. field errors).
            publishBodyError(answer);
        break;
    }
    case StatusOutcome::Other:
        publishError(QStringLiteral("!other"), status);
        break;
    }
}

// With wrapLists, [1,2] becomes {"info":"not_server","data":[1,2],"log":""}; without it the same
// body is published as unexpected. An empty body leaves ok.json an empty object.
void ApiBloc::publishAnswer(const char *who, const HttpAnswer &answer, const ApiEvent &event,
                            bool wrapLists) {
    ApiSuccessfulState ok;
    if (answer.body.isObject())
        ok.json = answer.body.toObject();
    else if (wrapLists && answer.body.isArray())
        ok.json = wrapList(QStringLiteral("not_server"), answer.body.toArray());
    else if (!ApiTransport::isEmptyBody(answer.body)) // empty: e.g. 204 No Content
        return publishUnexpected(who, answer);
    if (event.reader) {
        // The reader sees ok.json, not the raw body: a list lies under "data", and a 204 is read
        // as {}, which a record with required members refuses.
        ApiRecordRead read = event.reader(ok.json);
        if (!read) {
            qCInfo(lcApi, "%s answer of %s not read: %s", who, qUtf8Printable(event.path),
                   qUtf8Printable(answer.redacted(read.error())));
            // Filling unreadAnswer is what lets a screen tell this failure from the others; a list
            // is carried in its wrapped form.
            publishError(ApiErrorState{ExceptionText::transportText(TransportErrorKind::badResponse),
                                       answer.statusCode, ok.json});
            return;
        }
        ok.record = std::move(read).value();
    }
    publish(ok);
}

// The order of the tests decides: a known info word wins even on a 503, and the gateway text comes
// before the look at the body, so a 502 with an HTML page reads as server unavailable.
QString ApiBloc::bodyMessage(const HttpAnswer &answer) {
    // A word the tables know reads as its text in the user's language; an unknown one
    // leaves the answer as it came.
    if (answer.json && answer.body.isObject()) {
        const QJsonValue info = answer.body.toObject().value(QStringLiteral("info"));
        if (info.isString()) {
            if (const std::optional<QString> text = ExceptionText::infoText(info.toString()))
                return *text;
        }
    }
    if (ExceptionText::isServerUnavailable(answer.statusCode))
        return ExceptionText::serverUnavailableText();
    // Tested before json, so an empty body gets the "other" text whatever that flag says.
    if (ApiTransport::isEmptyBody(answer.body))
        return ExceptionText::standardExceptionTextError(QStringLiteral("other"));
    if (!answer.json)
        return ExceptionText::transportText(TransportErrorKind::badResponse);
    // The display form repeats the whole body, so echoed secrets are masked.
    return answer.redacted(jsonDisplay(answer.body));
}

QJsonObject ApiBloc::wrapList(const QString &info, const QJsonArray &data) {
    return QJsonObject{
        {QStringLiteral("info"), info}, {QStringLiteral("data"), data}, {QStringLiteral("log"), QString()}};
}
