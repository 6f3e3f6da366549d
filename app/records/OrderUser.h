#pragma once
// The buyer of an order: the name and the country the order screen shows (the id and
// whatever else the server sends are not read).

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class OrderUser {
public:
    static Result<OrderUser, RecordError> fromJson(const QJsonObject &json);

    QString name() const { return m_name; }
    QString country() const { return m_country; }

    friend bool operator==(const OrderUser &, const OrderUser &) = default;

private:
    QString m_name;
    QString m_country;
};
