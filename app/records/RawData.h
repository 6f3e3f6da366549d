#pragma once
// One full-quality raw file of a way, as its author sees it on the way page: where the
// file lies on the author's machine and what it is.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class RawData {
public:
    static Result<RawData, RecordError> fromJson(const QJsonObject &json);

    std::optional<QString> info() const { return m_info; }
    // The file's name or path on the author's machine; "-" when unknown.
    QString localLink() const { return m_localLink; }

    friend bool operator==(const RawData &, const RawData &) = default;

private:
    std::optional<QString> m_info;
    QString m_localLink = QStringLiteral("-");
};
