#include "PurchasedRaw.h"

#include "JsonReader.h"
#include "PurchaseAmounts.h"

using namespace Qt::StringLiterals;

Result<PurchasedRaw, RecordError> PurchasedRaw::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PurchasedRaw raw;
    raw.m_uuid = r.text("uuid"_L1);
    raw.m_size = r.integer("size"_L1);
    if (!r.failed())
        if (auto bad = PurchaseAmounts::sizeError("size"_L1, raw.m_size))
            return Unexpected(*bad);
    raw.m_info = r.optionalText("info"_L1);
    return r.finish(std::move(raw));
}
