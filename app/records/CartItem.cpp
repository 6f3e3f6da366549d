/*
 * Reads one cart item and writes its tag names as one text. Reading stops at the first failure:
 * way and currency through the reader, then price, then quantity, both taken straight from the
 * JSON.
 */
#include "CartItem.h"

#include "JsonReader.h"

#include <QStringList>

using namespace Qt::StringLiterals;

Result<CartItem, RecordError> CartItem::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    CartItem item;
    item.m_way = r.record<CartWay>("lorvan"_L1);
    item.m_currency = r.text("currency"_L1);
    if (r.failed())
        return Unexpected(r.error());
    const auto price = Money::read(json, "price"_L1);
    if (!price)
        return Unexpected(price.error());
    const auto quantity = readCount(json, "quantity"_L1);
    if (!quantity)
        return Unexpected(quantity.error());
    item.m_price = *price;
    item.m_quantity = *quantity;
    return item;
}

// A way without tags gives "[]".
QString CartItem::tagsText() const {
    QStringList names;
    for (const Tag &tag : m_way.tags())
        names << tag.name();
    return u'[' + names.join(u", "_s) + u']';
}
