#include "PurchasedLorvan.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<PurchasedLorvan, RecordError> PurchasedLorvan::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PurchasedLorvan way;
    way.m_uuid = r.text("uuid"_L1);
    way.m_poster = r.record<Poster>("poster"_L1);
    way.m_street = r.text("street"_L1);
    way.m_raw = r.records<PurchasedRaw>("raw"_L1);
    return r.finish(std::move(way));
}
