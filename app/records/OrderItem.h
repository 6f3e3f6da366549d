#pragma once
// One item of an order: the way, its price and how many of it.

#include "CartWay.h"
#include "Money.h"
#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class OrderItem {
public:
    // Refuses a price or quantity that is missing, negative, not a number or past the bound.
    static Result<OrderItem, RecordError> fromJson(const QJsonObject &json);

    const CartWay &way() const { return m_way; }
    Money price() const { return m_price; }
    qint64 quantity() const { return m_quantity; }

    friend bool operator==(const OrderItem &, const OrderItem &) = default;

private:
    CartWay m_way;
    Money m_price;
    qint64 m_quantity = 0;
};
