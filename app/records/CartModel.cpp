/*
 * Reads the cart listing, refusing it whole if an item, the currency or the total fails.
 */
#include "CartModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<CartModel, RecordError> CartModel::fromJson(const QJsonObject &json) {
    QJsonObject bounded = json;
    // Cutting comes before reading, so of 1200 items the last 200 are never parsed and cannot fail
    // the cart.
    JsonReader::keepFirst(bounded, "items"_L1, kMaxItems);
    JsonReader r(bounded);
    CartModel cart;
    cart.m_items = r.records<CartItem>("items"_L1);
    cart.m_currency = r.text("currency"_L1);
    if (r.failed())
        return Unexpected(r.error());
    const auto total = Money::read(json, "total_price"_L1);
    if (!total)
        return Unexpected(total.error());
    cart.m_total = *total;
    return cart;
}
