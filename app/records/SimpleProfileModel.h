#pragma once
// The viewer's own short profile that travels with the way page: its country decides
// in which currency the page shows the price.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class SimpleProfileModel {
public:
    static Result<SimpleProfileModel, RecordError> fromJson(const QJsonObject &json);

    // Country code; "OT" when the server sent none.
    QString country() const { return m_country; }

    friend bool operator==(const SimpleProfileModel &, const SimpleProfileModel &) = default;

private:
    QString m_country = QStringLiteral("OT");
};
