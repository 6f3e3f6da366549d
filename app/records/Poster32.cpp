/*
 * Reads one required text through JsonReader, whose finish yields the record or the error.
 */
#include "Poster32.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Poster32, RecordError> Poster32::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Poster32 poster;
    poster.m_poster32 = r.text("poster_32"_L1);
    return r.finish(std::move(poster));
}
