#pragma once
// The cart an order was made from (`cart` of the order): its items are the order's goods.

#include "OrderItem.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>

class QJsonObject;

class OrderCart {
public:
    // Items past this many are dropped, as in the cart (CartModel::kMaxItems).
    static Result<OrderCart, RecordError> fromJson(const QJsonObject &json);

    const QList<OrderItem> &items() const { return m_items; }

    friend bool operator==(const OrderCart &, const OrderCart &) = default;

private:
    QList<OrderItem> m_items;
};
