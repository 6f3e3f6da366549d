/*
 * Reads and writes two poster addresses, either of which may be absent without failing the record.
 */
#include "Poster500.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Poster500, RecordError> Poster500::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Poster500 poster;
    poster.m_poster500 = r.optionalText("poster_500"_L1);
    poster.m_poster32 = r.optionalText("poster_32"_L1);
    return r.finish(std::move(poster));
}

QJsonObject Poster500::toJson() const {
    // An absent address becomes an explicit null, so both keys are in the output whatever was
    // read.
    return QJsonObject{
        {QStringLiteral("poster_500"), m_poster500 ? QJsonValue(*m_poster500) : QJsonValue()},
        {QStringLiteral("poster_32"), m_poster32 ? QJsonValue(*m_poster32) : QJsonValue()},
    };
}
