#pragma once
// The answer to putting a way into the cart or taking it out: whether it is in the cart
// now and how many items the cart holds. Either may be missing (or of another type), and
// the caller then keeps what it knew.

#include <QJsonObject>
#include <optional>

struct CartChange {
    std::optional<bool> added; // "bAdded"
    std::optional<int> count;  // "count"

    static CartChange fromJson(const QJsonObject &json);
};
