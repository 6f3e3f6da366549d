/*
 * Reads the way inside a cart item, strict on most keys and lenient on the poster.
 */
#include "CartWay.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<CartWay, RecordError> CartWay::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    CartWay way;
    way.m_uuid = r.text("uuid"_L1);
    way.m_street = r.text("street"_L1);
    // This and the next two reads drop their values; they stay so that a wrong shape still fails
    // the record.
    r.record<Framerate>("framerate"_L1);
    r.optionalText("time"_L1);
    r.optionalTexts("name"_L1);
    way.m_tags = r.optionalRecords<Tag>("tags"_L1).value_or(QList<Tag>{});
    const QJsonObject poster = r.optionalAny("poster"_L1).toObject();
    // The first non-empty text wins, so poster_32 serves only when poster_250 is missing, empty or
    // not text.
    for (const QLatin1StringView size : {"poster_250"_L1, "poster_32"_L1}) {
        if (const QJsonValue url = poster.value(size); url.isString() && !url.toString().isEmpty()) {
            way.m_poster = url.toString();
            break;
        }
    }
    return r.finish(std::move(way));
}
