#pragma once
// The signed-in user's name for the profile menu, from the answer's `data` object.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class MyModel {
public:
    static Result<MyModel, RecordError> fromJson(const QJsonObject &json);

    // "-" (in the current language's table) when the user has no name.
    QString name() const { return m_name; }

    friend bool operator==(const MyModel &, const MyModel &) = default;

private:
    QString m_name;
};
