#include "OrderData.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<OrderData, RecordError> OrderData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OrderData order;
    order.m_uuid = r.text("uuid"_L1);
    order.m_user = r.record<OrderUser>("user"_L1);
    order.m_currency = r.text("currency"_L1);
    order.m_cart = r.record<OrderCart>("cart"_L1);
    if (r.failed())
        return Unexpected(r.error());
    if (order.m_uuid.isEmpty())
        return Unexpected(
            RecordError(RecordError::Kind::OutOfRange, u"uuid"_s, u"an order number"_s, u"\"\""_s));
    const auto total = Money::read(json, "total_amount"_L1);
    if (!total)
        return Unexpected(total.error());
    order.m_total = *total;
    return order;
}
