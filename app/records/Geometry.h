#pragma once
// Where a map marker stands: a GeoJSON point, [longitude, latitude] in degrees.

#include "LatLng.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <optional>

class QJsonObject;

class Geometry {
public:
    static Result<Geometry, RecordError> fromJson(const QJsonObject &json);

    QList<double> coordinates() const { return m_coordinates; }
    // The point, or none when the server sent fewer than two coordinates.
    std::optional<LatLng> position() const;

    friend bool operator==(const Geometry &, const Geometry &) = default;

private:
    QList<double> m_coordinates;
};
