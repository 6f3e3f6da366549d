/*
 * Reads and writes the two poster addresses under the same keys; both are required texts, so an
 * answer lacking either gives an error from finish.
 */
#include "Poster.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Poster, RecordError> Poster::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Poster poster;
    poster.m_poster250 = r.text("poster_250"_L1);
    poster.m_poster32 = r.text("poster_32"_L1);
    return r.finish(std::move(poster));
}

QJsonObject Poster::toJson() const {
    return QJsonObject{
        {QStringLiteral("poster_250"), m_poster250},
        {QStringLiteral("poster_32"), m_poster32},
    };
}
