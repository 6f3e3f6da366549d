#pragma once
// The small poster of a map marker, drawn inside the marker's circle.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class Poster32 {
public:
    static Result<Poster32, RecordError> fromJson(const QJsonObject &json);

    QString poster32() const { return m_poster32; }

    friend bool operator==(const Poster32 &, const Poster32 &) = default;

private:
    QString m_poster32;
};
