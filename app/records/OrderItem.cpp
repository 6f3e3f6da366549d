#include "OrderItem.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<OrderItem, RecordError> OrderItem::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OrderItem item;
    item.m_way = r.record<CartWay>("lorvan"_L1);
    if (r.failed())
        return Unexpected(r.error());
    const auto quantity = readCount(json, "quantity"_L1);
    if (!quantity)
        return Unexpected(quantity.error());
    const auto price = Money::read(json, "price"_L1);
    if (!price)
        return Unexpected(price.error());
    item.m_quantity = *quantity;
    item.m_price = *price;
    return item;
}
