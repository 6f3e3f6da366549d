/*
 * Accepts only an object whose "detail" is a text, an empty one included; anything else gives a
 * line naming the mismatch.
 */
#include "ApiExceptionModel.h"

#include <QJsonObject>
#include <QJsonValue>

Result<ApiExceptionModel, QString> ApiExceptionModel::fromJson(const QJsonValue &value) {
    if (!value.isObject())
        return Unexpected(QStringLiteral("not an object"));
    const QJsonValue detail = value.toObject().value(QStringLiteral("detail"));
    if (!detail.isString())
        return Unexpected(QStringLiteral("\"detail\" is not a text"));
    ApiExceptionModel m;
    m.detail = detail.toString();
    return m;
}
