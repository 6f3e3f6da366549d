#pragma once
// The markers of a map answer, a GeoJSON feature collection.

#include "Feature.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>

class QJsonObject;

class MapData {
public:
    static Result<MapData, RecordError> fromJson(const QJsonObject &json);

    QList<Feature> features() const { return m_features; }

    friend bool operator==(const MapData &, const MapData &) = default;

private:
    QList<Feature> m_features;
};
