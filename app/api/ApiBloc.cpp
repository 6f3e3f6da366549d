#include "ApiBloc.h"

#include "ApiTransport.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "JsonDisplay.h"

ApiBloc::ApiBloc(QObject *parent)
    : QObject(parent) {}

// Requests still under way are aborted through their context (this object).
ApiBloc::~ApiBloc() = default;

void ApiBloc::reset() {
    publish(ApiInitial{});
}

void ApiBloc::publish(const ApiState &state) {
    if (m_published && state == m_state)
        return;
    m_state = state;
    m_published = true;
    emit stateChanged(m_state);
}

void ApiBloc::publishError(const QString &message, std::optional<int> statusCode, const QString &rawBody) {
    const ApiErrorState error{message, statusCode};
    if (rawBody.isEmpty())
        error.sendStateLog();
    else
        ErrorLog::send(error, rawBody);
    publish(error);
}

void ApiBloc::publishBodyError(const HttpAnswer &answer) {
    publishError(bodyMessage(answer), answer.statusCode, answer.json ? QString() : answer.excerpt());
}

void ApiBloc::publishUnexpected(const char *who, const HttpAnswer &answer) {
    qInfo("%s unexpected answer %d: %s", who, answer.statusCode, qUtf8Printable(answer.excerpt()));
    publishError(ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse), answer.statusCode,
                 answer.json ? QString() : answer.excerpt());
}

QString ApiBloc::bodyMessage(const HttpAnswer &answer) {
    if (ApiTransport::isEmptyBody(answer.body))
        return ExceptionText::standartExceptionTextError(QStringLiteral("other"));
    if (!answer.json)
        return ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse);
    return jsonDisplay(answer.body);
}

QJsonObject ApiBloc::wrapList(const QString &info, const QJsonArray &data) {
    return QJsonObject{
        {QStringLiteral("info"), info}, {QStringLiteral("data"), data}, {QStringLiteral("log"), QString()}};
}
