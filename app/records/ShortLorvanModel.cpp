/*
 * Turns one JSON object into a tile by pulling its fields through a JsonReader, whose finish hands
 * back either the filled tile or an error.
 */
#include "ShortLorvanModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<ShortLorvanModel, RecordError> ShortLorvanModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ShortLorvanModel way;
    way.m_uuid = r.text("uuid"_L1);
    way.m_typeContent = r.optionalRecord<Tag>("typeContent"_L1);
    way.m_poster = r.optionalRecord<Poster500>("poster"_L1);
    way.m_street = r.text("street"_L1);
    way.m_framerate = r.optionalRecord<Tag>("framerate"_L1);
    way.m_height = r.optionalRecord<Tag>("height"_L1);
    way.m_resolution = r.optionalRecord<Tag>("resolution"_L1);
    way.m_time = r.textOr("time"_L1, QStringLiteral("-- : --"));
    way.m_isPurchased = r.booleanOr("is_purchased"_L1, false);
    // Zero is the fallback status, and isForSale accepts only 1, so such a tile is not for sale.
    way.m_paymentStatus = r.integerOr("paymentStatus"_L1, 0);
    return r.finish(std::move(way));
}
