/*
 * Reads the nested "poster" object through Poster32 and reports the outcome with its own finish.
 */
#include "Properties.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Properties, RecordError> Properties::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Properties properties;
    properties.m_poster = r.record<Poster32>("poster"_L1);
    return r.finish(std::move(properties));
}
