#include "ApiBloc.h"

#include "ApiTransport.h"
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

void ApiBloc::publishError(const QString &message, std::optional<int> statusCode) {
    const ApiErrorState error{message, statusCode};
    error.sendStateLog();
    publish(error);
}

void ApiBloc::publishUnexpected(const char *who, const HttpAnswer &answer) {
    qInfo("%s unexpected answer %d: %s", who, answer.statusCode, qUtf8Printable(jsonDisplay(answer.body)));
    publishError(ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse), answer.statusCode);
}

QString ApiBloc::bodyMessage(const QJsonValue &body) {
    if (ApiTransport::isEmptyBody(body))
        return ExceptionText::standartExceptionTextError(QStringLiteral("other"));
    return jsonDisplay(body);
}

QJsonObject ApiBloc::wrapList(const QString &info, const QJsonArray &data) {
    return QJsonObject{
        {QStringLiteral("info"), info}, {QStringLiteral("data"), data}, {QStringLiteral("log"), QString()}};
}
