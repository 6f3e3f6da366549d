#pragma once
// The author of a way, as the way page names and links them.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class User {
public:
    static Result<User, RecordError> fromJson(const QJsonObject &json);

    QString id() const { return m_id; }
    QString name() const { return m_name; }

    friend bool operator==(const User &, const User &) = default;

private:
    QString m_id;
    QString m_name;
};
