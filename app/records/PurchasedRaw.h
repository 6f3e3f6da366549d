#pragma once
// One raw file of a bought way: what a download asks for and its description. Its `file`
// is not read: nothing shows it.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class PurchasedRaw {
public:
    static Result<PurchasedRaw, RecordError> fromJson(const QJsonObject &json);

    // Sent as the file in a download request.
    QString uuid() const { return m_uuid; }
    // The description; none when the server sent null or nothing.
    std::optional<QString> info() const { return m_info; }
    qint64 size() const { return m_size; }

    friend bool operator==(const PurchasedRaw &, const PurchasedRaw &) = default;

private:
    QString m_uuid;
    std::optional<QString> m_info;
    qint64 m_size = 0;
};
