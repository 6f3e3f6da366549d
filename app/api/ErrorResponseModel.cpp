/*
 * Converts the error record from and to JSON, and hands out a model only when both members are
 * texts.
 */
#include "ErrorResponseModel.h"

#include <QJsonValue>

Result<ErrorResponseModel, QString> ErrorResponseModel::fromJson(const QJsonValue &value) {
    if (!value.isObject())
        return Unexpected(QStringLiteral("not an object"));
    const QJsonObject o = value.toObject();
    const QJsonValue log = o.value(QStringLiteral("log"));
    const QJsonValue info = o.value(QStringLiteral("info"));
    // A missing key reads as undefined, which is not a string, so it is refused just like null; an
    // empty text passes.
    if (!log.isString())
        return Unexpected(QStringLiteral("\"log\" is not a text"));
    if (!info.isString())
        return Unexpected(QStringLiteral("\"info\" is not a text"));
    ErrorResponseModel m;
    m.info = info.toString();
    m.log = log.toString();
    return m;
}

QJsonObject ErrorResponseModel::toJson() const {
    return QJsonObject{{QStringLiteral("info"), info}, {QStringLiteral("log"), log}};
}
