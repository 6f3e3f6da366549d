#pragma once
// One item of the cart listing: the way, its price and the price's currency. Quantity is
// read for its check only; the cart shows one row per way.

#include "CartWay.h"
#include "Money.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class CartItem {
public:
    // Refuses a price or quantity that is missing, negative, not a number or past the bound.
    static Result<CartItem, RecordError> fromJson(const QJsonObject &json);

    const CartWay &way() const { return m_way; }
    Money price() const { return m_price; }
    QString currency() const { return m_currency; }
    qint64 quantity() const { return m_quantity; }
    // The way's tag names as the row writes them: "[Video, Sunny]".
    QString tagsText() const;

    friend bool operator==(const CartItem &, const CartItem &) = default;

private:
    CartWay m_way;
    Money m_price;
    QString m_currency;
    qint64 m_quantity = 0;
};
