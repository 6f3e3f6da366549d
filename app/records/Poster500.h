#pragma once
// The poster addresses of a way tile: the large image the tile shows and its small form.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class Poster500 {
public:
    static Result<Poster500, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> poster500() const { return m_poster500; }
    std::optional<QString> poster32() const { return m_poster32; }

    friend bool operator==(const Poster500 &, const Poster500 &) = default;

private:
    std::optional<QString> m_poster500;
    std::optional<QString> m_poster32;
};
