#include "Geometry.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Geometry, RecordError> Geometry::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Geometry geometry;
    r.text("type"_L1);
    // Any number: the decoder cannot tell 30 from 30.0, and [30, 60] is a valid place.
    geometry.m_coordinates = r.numbers("coordinates"_L1);
    return r.finish(std::move(geometry));
}

std::optional<LatLng> Geometry::position() const {
    if (m_coordinates.size() < 2)
        return std::nullopt;
    return LatLng(m_coordinates.at(1), m_coordinates.at(0));
}
