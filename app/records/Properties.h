#pragma once
// What a map marker shows: the small poster of its way.

#include "Poster32.h"
#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class Properties {
public:
    static Result<Properties, RecordError> fromJson(const QJsonObject &json);

    Poster32 poster() const { return m_poster; }

    friend bool operator==(const Properties &, const Properties &) = default;

private:
    Poster32 m_poster;
};
