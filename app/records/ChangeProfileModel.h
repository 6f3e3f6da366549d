#pragma once
// The own profile as the editing screen reads it from GET /user/change: the
// editable texts under `data` (`log` and `info` are read past).

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class ChangeProfileModel {
public:
    static Result<ChangeProfileModel, RecordError> fromJson(const QJsonObject &json);

    QString about;
    QString site;
    QString phoneNumber;
    QString publicEmail;

    friend bool operator==(const ChangeProfileModel &, const ChangeProfileModel &) = default;
};

class ChangeProfilePageModel {
public:
    static Result<ChangeProfilePageModel, RecordError> fromJson(const QJsonObject &json);

    ChangeProfileModel data;
};
