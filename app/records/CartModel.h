#pragma once
// The cart as the cart screen shows it (the object under `data` of the listing): its
// items in the server's order, the total and the total's currency. The total is the
// server's; the client never adds prices up for display. Keys the screen does not use
// (`platformOS`, `platform30P`) are not read.

#include "CartItem.h"
#include "Money.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class CartModel {
public:
    // Items past this many are dropped: a real cart holds a handful, and each is a row.
    static constexpr qsizetype kMaxItems = 1000;

    // Refuses a total (or any item's price or quantity) that is missing, negative, not a
    // number or past the bound.
    static Result<CartModel, RecordError> fromJson(const QJsonObject &json);

    const QList<CartItem> &items() const { return m_items; }
    QString currency() const { return m_currency; }
    Money totalPrice() const { return m_total; }

    friend bool operator==(const CartModel &, const CartModel &) = default;

private:
    QList<CartItem> m_items;
    QString m_currency;
    Money m_total;
};
