/*
 * Reads the features in order; one that fails makes the whole answer fail. `type` need only be a
 * text.
 */
#include "MapData.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<MapData, RecordError> MapData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    MapData data;
    r.text("type"_L1);
    data.m_features = r.records<Feature>("features"_L1);
    return r.finish(std::move(data));
}
