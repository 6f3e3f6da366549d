#pragma once
// What the upload form and the edit form describe a way with: its tags, place, recording
// time and the three free texts, and how these go on the wire and into the stored tags.
// Plain data; the forms' state objects own one each and the views edit it through them.

#include "records/LatLng.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// A body for a request machine: the JSON object and the keys' order on the wire.
struct WayBody {
    QJsonObject object;
    QStringList keyOrder;

    void append(const QString &key, const QJsonValue &value);
    void prepend(const QString &key, const QJsonValue &value);

    bool operator==(const WayBody &) const = default;
};

class WayDescription {
public:
    // The tag keys in the forms' order.
    static const QStringList &tagKeys();

    // Eight empty tag lists, no place, no date, no texts.
    WayDescription();

    // The chosen texts of one tag key; empty for a key that is none of the eight.
    QStringList tags(const QString &key) const;
    // Replaces the list of one of the eight keys; any other key is ignored.
    void setTags(const QString &key, const QStringList &values);
    // All eight lists empty again.
    void clearTags();

    std::optional<LatLng> geo() const { return m_geo; }
    QString addressStr() const { return m_addressStr; }
    // A place picked on the map: it replaces the address, the point and any place text
    // kept from the server.
    void setPlace(const QString &street, std::optional<LatLng> geo);

    // The place text as the server sent it, kept for sending back when no point could be
    // read from it (see keptGeoText); only the edit form sets it.
    std::optional<QString> keptGeoText() const { return m_keptGeoText; }
    void setKeptGeoText(std::optional<QString> text) { m_keptGeoText = std::move(text); }

    std::optional<QDateTime> dateRecord() const { return m_dateRecord; }
    void setDateRecord(std::optional<QDateTime> when) { m_dateRecord = std::move(when); }

    std::optional<QString> task() const { return m_task; }
    std::optional<QString> extra() const { return m_extra; }
    std::optional<QString> comment() const { return m_comment; }
    void setTask(std::optional<QString> text) { m_task = std::move(text); }
    void setExtra(std::optional<QString> text) { m_extra = std::move(text); }
    void setComment(std::optional<QString> text) { m_comment = std::move(text); }

    // The place card's text: the no-marker text while there is no address; else
    // "latitude, longitude \naddress"; an address without a point shows the address alone
    // (nothing made up in place of the numbers).
    QString placeCardText() const;

    // "longitude latitude", each the shortest decimal that reads back as the same number,
    // in plain notation ("30.0", not "30"; "0.00001", not "1e-05").
    static QString geoText(const LatLng &point);
    // "yyyy-MM-dd HH:mm:ss.zzz" in local time, no zone.
    static QString dateText(const QDateTime &when);

    // The keys both forms send, in their order: type, geo, street, season, fps,
    // resolution, weather, height, timeOfDay, place, task, extra, comment. geo is the
    // point's text, else the kept place text, else null; the free texts are null when
    // absent.
    WayBody commonBody() const;
    // The recording time as the body's date_record: its text, or null.
    QJsonValue dateRecordValue() const;

    // The tags as stored between uploads: a JSON object of the eight keys.
    QByteArray storedTags() const;
    // Takes the stored tags: each of the eight keys present replaces its list (the others
    // stay), other keys are ignored. Text that is not a JSON object whose known keys all
    // hold lists of texts empties every list, so a damaged entry never half-fills the form.
    // Returns whether the text was taken.
    bool readStoredTags(const QByteArray &json);

    friend bool operator==(const WayDescription &, const WayDescription &) = default;

private:
    QHash<QString, QStringList> m_tags;
    std::optional<LatLng> m_geo;
    QString m_addressStr;
    std::optional<QString> m_keptGeoText;
    std::optional<QDateTime> m_dateRecord;
    std::optional<QString> m_task;
    std::optional<QString> m_extra;
    std::optional<QString> m_comment;
};
