/*
 * Keeps uuid, street and tags from the JSON; framerate, time and name go through the reader too,
 * but their values are dropped.
 */
#include "CartWay.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<CartWay, RecordError> CartWay::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    CartWay way;
    way.m_uuid = r.text("uuid"_L1);
    way.m_street = r.text("street"_L1);
    r.record<Framerate>("framerate"_L1);
    r.optionalText("time"_L1);
    r.optionalTexts("name"_L1);
    way.m_tags = r.optionalRecords<Tag>("tags"_L1).value_or(QList<Tag>{});
    return r.finish(std::move(way));
}
