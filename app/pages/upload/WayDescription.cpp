/*
 * Turns a form's description of a way into JSON, both as an ordered request body and as a compact
 * tag object that can be stored and read back. The tag map is keyed by one fixed list of eight
 * names, and clearing, storing and reading all walk that list, so a key outside it does not get
 * into the map. Body names differ from tag keys in two places: sType goes out as type and
 * framerate as fps. Helpers at the top settle how numbers, lists and absent texts look, so the
 * methods below them only choose what goes where.
 */
#include "WayDescription.h"

#include "generated/S.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Shortest round-trip digits in plain notation: 0.00001, not 1e-05, which a place text
// reader on the other side may not take; a whole number keeps ".0".
QString coordinateText(double value) {
    // QString::number ignores the system locale, so the separator is a point. 30 comes out as "30"
    // and gets ".0" below; 30.25 stays as it is.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

QJsonArray textArray(const QStringList &texts) {
    QJsonArray out;
    for (const QString &text : texts)
        out.append(text);
    return out;
}

// A text that is present but empty stays a string; only an absent one becomes null.
QJsonValue textOrNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The list when the value is an array of texts only.
std::optional<QStringList> textList(const QJsonValue &value) {
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type rejects the whole list: ["a", 1] gives no list, while []
        // gives a valid empty one.
        if (!element.isString())
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

} // namespace LORVANS_UNITY_ID
} // namespace

void WayBody::append(const QString &key, const QJsonValue &value) {
    // QJsonObject sorts its keys itself, so the wire order is kept in keyOrder. Removing the key
    // first keeps it there once: appending a, b and then a again leaves b, a, with the newer value
    // of a.
    keyOrder.removeAll(key);
    keyOrder.append(key);
    object.insert(key, value);
}

void WayBody::prepend(const QString &key, const QJsonValue &value) {
    // A key that is already present moves to the front and takes the new value.
    keyOrder.removeAll(key);
    keyOrder.prepend(key);
    object.insert(key, value);
}

const QStringList &WayDescription::tagKeys() {
    static const QStringList keys{u"sType"_s,   u"resolution"_s, u"season"_s, u"framerate"_s,
                                  u"weather"_s, u"height"_s,     u"place"_s,  u"timeOfDay"_s};
    return keys;
}

WayDescription::WayDescription() {
    clearTags();
}

QStringList WayDescription::tags(const QString &key) const {
    return m_tags.value(key);
}

void WayDescription::setTags(const QString &key, const QStringList &values) {
    if (tagKeys().contains(key))
        m_tags.insert(key, values);
}

void WayDescription::clearTags() {
    // The eight keys go back in with empty lists because the defaulted == compares the maps, where
    // a missing key and an empty list are different.
    m_tags.clear();
    for (const QString &key : tagKeys())
        m_tags.insert(key, {});
}

void WayDescription::setPlace(const QString &street, std::optional<LatLng> geo) {
    m_addressStr = street;
    m_geo = geo;
    // commonBody falls back to the kept text when there is no point, so without this reset a new
    // street set without a point would go out with the old place's text.
    m_keptGeoText.reset();
}

QString WayDescription::placeCardText() const {
    if (m_addressStr.isEmpty())
        return S::of(nullptr).no_select_on_map();
    if (!m_geo)
        return m_addressStr;
    // Latitude comes first here and longitude first in geoText: latitude 50.5 and longitude 30
    // show as "50.5, 30.0" but are sent as "30.0 50.5".
    return LORVANS_UNITY_ID::coordinateText(m_geo->latitude()) + u", "_s +
           LORVANS_UNITY_ID::coordinateText(m_geo->longitude()) + u" \n"_s + m_addressStr;
}

QString WayDescription::geoText(const LatLng &point) {
    return LORVANS_UNITY_ID::coordinateText(point.longitude()) + u' ' +
           LORVANS_UNITY_ID::coordinateText(point.latitude());
}

QString WayDescription::dateText(const QDateTime &when) {
    return when.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

WayBody WayDescription::commonBody() const {
    using namespace LORVANS_UNITY_ID;
    QJsonValue geo(QJsonValue::Null);
    // A point wins even when a kept text is also set.
    if (m_geo)
        geo = geoText(*m_geo);
    else if (m_keptGeoText)
        geo = *m_keptGeoText;

    WayBody body;
    // The order of these calls is the order of the keys on the wire, so moving a line changes the
    // request.
    body.append(u"type"_s, textArray(tags(u"sType"_s)));
    body.append(u"geo"_s, geo);
    body.append(u"street"_s, m_addressStr);
    body.append(u"season"_s, textArray(tags(u"season"_s)));
    body.append(u"fps"_s, textArray(tags(u"framerate"_s)));
    body.append(u"resolution"_s, textArray(tags(u"resolution"_s)));
    body.append(u"weather"_s, textArray(tags(u"weather"_s)));
    body.append(u"height"_s, textArray(tags(u"height"_s)));
    body.append(u"timeOfDay"_s, textArray(tags(u"timeOfDay"_s)));
    body.append(u"place"_s, textArray(tags(u"place"_s)));
    body.append(u"task"_s, textOrNull(m_task));
    body.append(u"extra"_s, textOrNull(m_extra));
    body.append(u"comment"_s, textOrNull(m_comment));
    return body;
}

QJsonValue WayDescription::dateRecordValue() const {
    // A date that is set but invalid goes out as null too, not as an empty text.
    if (!m_dateRecord || !m_dateRecord->isValid())
        return QJsonValue(QJsonValue::Null);
    return dateText(*m_dateRecord);
}

QByteArray WayDescription::storedTags() const {
    QJsonObject object;
    // Empty lists are written as well, so reading the result back replaces all eight lists.
    for (const QString &key : tagKeys())
        object.insert(key, LORVANS_UNITY_ID::textArray(tags(key)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool WayDescription::readStoredTags(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        clearTags();
        return false;
    }
    const QJsonObject object = document.object();
    // The lists gather here and reach m_tags only once every known key has passed.
    // {"season":["x"]} replaces season alone, while {"season":"x"} or a null there empties all
    // eight.
    QHash<QString, QStringList> read;
    for (const QString &key : tagKeys()) {
        if (!object.contains(key))
            continue;
        const std::optional<QStringList> list = LORVANS_UNITY_ID::textList(object.value(key));
        if (!list) {
            clearTags();
            return false;
        }
        read.insert(key, *list);
    }
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        m_tags.insert(it.key(), it.value());
    return true;
}
