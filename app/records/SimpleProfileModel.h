#pragma once
// The viewer's own short profile that travels with the way page: its country decides
// in which currency the page shows the price, its id whether the way is the viewer's own.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class SimpleProfileModel {
public:
    static Result<SimpleProfileModel, RecordError> fromJson(const QJsonObject &json);

    // Country code; "OT" when the server sent none.
    QString country() const { return m_country; }
    // The viewer's identifier as text (a number written out); none when not sent.
    std::optional<QString> id() const { return m_id; }

    friend bool operator==(const SimpleProfileModel &, const SimpleProfileModel &) = default;

private:
    QString m_country = QStringLiteral("OT");
    std::optional<QString> m_id;
};
