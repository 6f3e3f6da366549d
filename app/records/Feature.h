#pragma once
// One map marker: the way's identifier, where it stands and its poster.

#include "Geometry.h"
#include "Properties.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class Feature {
public:
    static Result<Feature, RecordError> fromJson(const QJsonObject &json);

    // The way's identifier.
    QString id() const { return m_id; }
    Geometry geometry() const { return m_geometry; }
    Properties properties() const { return m_properties; }

    friend bool operator==(const Feature &, const Feature &) = default;

private:
    QString m_id;
    Geometry m_geometry;
    Properties m_properties;
};
