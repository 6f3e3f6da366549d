/*
 * Reads and writes the way of a project entry, passing the nested poster to Poster and carrying
 * height and time as raw JSON values.
 */
#include "ProjectWay.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

namespace {

// Absent values are written as null, which reads back as absent.
QJsonValue written(const QJsonValue &value) {
    // QJsonObject drops a key whose value is undefined, so without this step an absent height or
    // time would lose its key in the output.
    return value.isUndefined() ? QJsonValue() : value;
}

} // namespace

Result<ProjectWay, RecordError> ProjectWay::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ProjectWay way;
    way.m_uuid = r.text("uuid"_L1);
    way.m_poster = r.record<Poster>("poster"_L1);
    way.m_street = r.text("street"_L1);
    way.m_height = r.optionalAny("height"_L1);
    way.m_time = r.optionalAny("time"_L1);
    return r.finish(std::move(way));
}

QJsonObject ProjectWay::toJson() const {
    return QJsonObject{
        {QStringLiteral("uuid"), m_uuid},          {QStringLiteral("poster"), m_poster.toJson()},
        {QStringLiteral("street"), m_street},      {QStringLiteral("height"), written(m_height)},
        {QStringLiteral("time"), written(m_time)},
    };
}
