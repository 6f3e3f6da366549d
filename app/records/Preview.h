#pragma once
// The preview video of a way; the way page plays its file.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class Preview {
public:
    static Result<Preview, RecordError> fromJson(const QJsonObject &json);

    std::optional<QString> file() const { return m_file; }

    friend bool operator==(const Preview &, const Preview &) = default;

private:
    std::optional<QString> m_file;
};
