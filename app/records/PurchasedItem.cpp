#include "PurchasedItem.h"

#include "JsonReader.h"
#include "PurchaseAmounts.h"

using namespace Qt::StringLiterals;

Result<PurchasedItem, RecordError> PurchasedItem::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PurchasedItem item;
    item.m_price = r.decimal("price"_L1);
    if (!r.failed())
        if (auto bad = PurchaseAmounts::priceError("price"_L1, item.m_price))
            return Unexpected(*bad);
    item.m_lorvan = r.record<PurchasedLorvan>("lorvan"_L1);
    return r.finish(std::move(item));
}
