#pragma once
// One place found by the place search, as the Nominatim service writes it. Numbers may
// come as numbers or as decimal texts; both read as doubles.

#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class OpenStreetMapPlace {
public:
    static Result<OpenStreetMapPlace, RecordError> fromJson(const QJsonObject &json);
    // The same fourteen keys in the same order; lat, lon and importance as numbers.
    QJsonObject toJson() const;

    qint64 placeId() const { return m_placeId; }
    QString licence() const { return m_licence; }
    QString osmType() const { return m_osmType; }
    qint64 osmId() const { return m_osmId; }
    double lat() const { return m_lat; }
    double lon() const { return m_lon; }
    QString placeClass() const { return m_class; }
    QString type() const { return m_type; }
    qint64 placeRank() const { return m_placeRank; }
    double importance() const { return m_importance; }
    QString addresstype() const { return m_addresstype; }
    QString name() const { return m_name; }
    QString displayName() const { return m_displayName; }
    QList<double> boundingbox() const { return m_boundingbox; }

    friend bool operator==(const OpenStreetMapPlace &, const OpenStreetMapPlace &) = default;

private:
    qint64 m_placeId = 0;
    QString m_licence;
    QString m_osmType;
    qint64 m_osmId = 0;
    double m_lat = 0;
    double m_lon = 0;
    QString m_class;
    QString m_type;
    qint64 m_placeRank = 0;
    double m_importance = 0;
    QString m_addresstype;
    QString m_name;
    QString m_displayName;
    QList<double> m_boundingbox;
};

// A place search answer as the open GET hands it back: the list wrapped as data.
class OpenStreetMapResponse {
public:
    static Result<OpenStreetMapResponse, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QList<OpenStreetMapPlace> data() const { return m_data; }
    QString info() const { return m_info; }
    QString log() const { return m_log; }

    friend bool operator==(const OpenStreetMapResponse &, const OpenStreetMapResponse &) = default;

private:
    QList<OpenStreetMapPlace> m_data;
    QString m_info;
    QString m_log;
};
