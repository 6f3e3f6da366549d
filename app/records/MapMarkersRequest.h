#pragma once
// The answer of the map's marker request: the markers around the asked position.

#include "MapData.h"
#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class MapMarkersRequest {
public:
    static Result<MapMarkersRequest, RecordError> fromJson(const QJsonObject &json);

    MapData data() const { return m_data; }

    friend bool operator==(const MapMarkersRequest &, const MapMarkersRequest &) = default;

private:
    MapData m_data;
};
