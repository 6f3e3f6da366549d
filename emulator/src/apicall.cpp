#include "apicall.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::StringLiterals;

Reply Reply::detail(int status, const QString &text) {
    return {status, QJsonObject{{u"detail"_s, text}}};
}

Reply Reply::failure(int status, const QString &info, const QString &log) {
    return {status, QJsonObject{{u"log"_s, log}, {u"info"_s, info}, {u"data"_s, QJsonValue()}}};
}

Reply Reply::notSignedIn() {
    return detail(401, u"Authentication credentials were not provided."_s);
}

bool ApiCall::hasQuery(const char *key) const {
    return request.has_param(key);
}

QString ApiCall::query(const char *key) const {
    return QString::fromStdString(request.get_param_value(key));
}

namespace field {

std::optional<QString> text(const QJsonObject &body, const QString &key) {
    const QJsonValue value = body.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace field

void sendReply(httplib::Response &response, const Reply &reply) {
    const QJsonDocument document =
        reply.body.isArray() ? QJsonDocument(reply.body.toArray()) : QJsonDocument(reply.body.toObject());
    response.status = reply.status;
    response.set_content(document.toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QString compactJson(const QJsonValue &value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    const QString wrapped =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}
