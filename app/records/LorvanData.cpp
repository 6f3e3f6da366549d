#include "LorvanData.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<LorvanData, RecordError> LorvanData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    LorvanData entry;
    entry.m_id = r.text("id"_L1);
    entry.m_way = r.record<ProjectWay>("way"_L1);
    // Any number: a rating of 4 is as good as 4.0, and the decoder cannot tell them apart.
    entry.m_rating = r.number("rating"_L1);
    entry.m_comment = r.optionalText("comment"_L1);
    return r.finish(std::move(entry));
}

QJsonObject LorvanData::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("way"), m_way.toJson()},
        {QStringLiteral("rating"), m_rating},
        {QStringLiteral("comment"), m_comment ? QJsonValue(*m_comment) : QJsonValue()},
    };
}
