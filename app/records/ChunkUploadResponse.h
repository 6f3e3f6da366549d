#pragma once
// The answer to one chunk of a file transfer. The server says "False" (the text) when it
// refused the chunk, for instance because its hash did not match; every other value of
// `data`, a JSON false included, counts as accepted.

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class ChunkUploadResponse {
public:
    static Result<ChunkUploadResponse, RecordError> fromJson(const QJsonObject &json);
    // The same four keys in the same order: log, data, detail, code.
    QJsonObject toJson() const;
    static QStringList keyOrder();

    bool accepted() const { return m_data; }
    // Why the server refused the chunk, when it said.
    std::optional<QString> detail() const { return m_detail; }
    std::optional<QString> log() const { return m_log; }
    std::optional<QString> code() const { return m_code; }

private:
    std::optional<QString> m_log;
    bool m_data = true;
    std::optional<QString> m_detail;
    std::optional<QString> m_code;
};
