/*
 * Unwraps the markers from the answer around them. `log` and `pages` are required and their types
 * checked, but only `data` is kept.
 */
#include "MapMarkersRequest.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<MapMarkersRequest, RecordError> MapMarkersRequest::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    MapMarkersRequest answer;
    r.text("log"_L1);
    answer.m_data = r.record<MapData>("data"_L1);
    // `info` may be anything.
    r.integer("pages"_L1);
    return r.finish(std::move(answer));
}
