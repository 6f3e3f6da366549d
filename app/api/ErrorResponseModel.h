#pragma once
// The server's error record: a JSON object with a text "log" and a text "info"
// (the message for the user).

#include "common/Result.h"

#include <QJsonObject>
#include <QString>

class QJsonValue;

class ErrorResponseModel {
public:
    // The record, or why the value is not one.
    static Result<ErrorResponseModel, QString> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    QString info;
    QString log;
};
