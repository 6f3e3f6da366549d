#pragma once
// The payment order the server made from the cart: its number, the buyer, the goods and
// the sum to pay, all amounts in the order's currency.

#include "Money.h"
#include "OrderCart.h"
#include "OrderUser.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class OrderData {
public:
    // Refuses a total, price or quantity that is missing, negative, not a number or past
    // the bound, and an order without a number.
    static Result<OrderData, RecordError> fromJson(const QJsonObject &json);

    // The order number, shown and sent with the payment requests.
    QString uuid() const { return m_uuid; }
    const OrderUser &user() const { return m_user; }
    QString currency() const { return m_currency; }
    const QList<OrderItem> &items() const { return m_cart.items(); }
    Money totalAmount() const { return m_total; }

    friend bool operator==(const OrderData &, const OrderData &) = default;

private:
    QString m_uuid;
    OrderUser m_user;
    QString m_currency;
    OrderCart m_cart;
    Money m_total;
};
