#pragma once
// The server's exception record: a JSON object whose text "detail" says what failed.

#include "common/Result.h"

#include <QString>

class QJsonValue;

class ApiExceptionModel {
public:
    static Result<ApiExceptionModel, QString> fromJson(const QJsonValue &value);

    QString detail;
};
