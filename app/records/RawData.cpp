/*
 * Reads the description and local link of a raw file; uuid and size are read but not kept.
 */
#include "RawData.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<RawData, RecordError> RawData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    RawData raw;
    r.text("uuid"_L1);
    raw.m_info = r.optionalText("info"_L1);
    r.number("size"_L1);
    raw.m_localLink = r.textOr("local_link"_L1, QStringLiteral("-"));
    return r.finish(std::move(raw));
}
