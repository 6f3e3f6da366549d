/*
 * Converts place search answers between JSON and records in both directions. The field reads of
 * JsonReader hand back plain values, and finish turns the outcome into a Result holding either the
 * record or an error, so each fromJson has to end with it. The response leaves the elements of its
 * list to OpenStreetMapPlace, for reading and writing alike. A changed key of a place therefore
 * has to change in both its fromJson and its toJson.
 */
#include "OpenStreetMapPlace.h"

#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

Result<OpenStreetMapPlace, RecordError> OpenStreetMapPlace::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OpenStreetMapPlace p;
    p.m_placeId = r.integer("place_id"_L1);
    p.m_licence = r.text("licence"_L1);
    p.m_osmType = r.text("osm_type"_L1);
    p.m_osmId = r.integer("osm_id"_L1);
    // A coordinate sent as the text "52.5" is held as the double 52.5 and written back as a
    // number, so toJson may differ in type from what was read.
    p.m_lat = r.decimal("lat"_L1);
    p.m_lon = r.decimal("lon"_L1);
    p.m_class = r.text("class"_L1);
    p.m_type = r.text("type"_L1);
    p.m_placeRank = r.integer("place_rank"_L1);
    p.m_importance = r.decimal("importance"_L1);
    p.m_addresstype = r.text("addresstype"_L1);
    p.m_name = r.text("name"_L1);
    p.m_displayName = r.text("display_name"_L1);
    p.m_boundingbox = r.decimals("boundingbox"_L1);
    return r.finish(std::move(p));
}

QJsonObject OpenStreetMapPlace::toJson() const {
    QJsonArray box;
    for (double d : m_boundingbox)
        box.append(d);
    return QJsonObject{{u"place_id"_s, m_placeId},
                       {u"licence"_s, m_licence},
                       {u"osm_type"_s, m_osmType},
                       {u"osm_id"_s, m_osmId},
                       {u"lat"_s, m_lat},
                       {u"lon"_s, m_lon},
                       {u"class"_s, m_class},
                       {u"type"_s, m_type},
                       {u"place_rank"_s, m_placeRank},
                       {u"importance"_s, m_importance},
                       {u"addresstype"_s, m_addresstype},
                       {u"name"_s, m_name},
                       {u"display_name"_s, m_displayName},
                       {u"boundingbox"_s, box}};
}

Result<OpenStreetMapResponse, RecordError> OpenStreetMapResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OpenStreetMapResponse response;
    response.m_data = r.records<OpenStreetMapPlace>("data"_L1);
    response.m_info = r.text("info"_L1);
    response.m_log = r.text("log"_L1);
    return r.finish(std::move(response));
}

QJsonObject OpenStreetMapResponse::toJson() const {
    QJsonArray data;
    // With no places the loop adds nothing and "data" is written as an empty array, not as null.
    for (const OpenStreetMapPlace &place : m_data)
        data.append(place.toJson());
    return QJsonObject{{u"data"_s, data}, {u"info"_s, m_info}, {u"log"_s, m_log}};
}
