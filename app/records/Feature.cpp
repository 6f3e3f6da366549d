/*
 * Builds one marker from its JSON, handing geometry and properties to their own readers. `type`
 * must be a text, whichever it says.
 */
#include "Feature.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Feature, RecordError> Feature::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Feature feature;
    feature.m_id = r.text("id"_L1);
    r.text("type"_L1);
    feature.m_geometry = r.record<Geometry>("geometry"_L1);
    feature.m_properties = r.record<Properties>("properties"_L1);
    return r.finish(std::move(feature));
}
