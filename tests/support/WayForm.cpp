/*
 * Supplies one upload form in which only the street varies, and its key order as a separate list,
 * since QJsonObject does not keep insertion order.
 */
#include "WayForm.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace TestSupport {

QJsonObject wayForm(const QString &street) {
    // geo puts longitude first; the edit form shows this point as "55.7558, 37.6173". extra and
    // comment are present but null.
    return {{u"type"_s, QJsonArray{u"Video"_s}},
            {u"geo"_s, u"37.6173 55.7558"_s},
            {u"street"_s, street},
            {u"season"_s, QJsonArray{u"Зима"_s}},
            {u"fps"_s, QJsonArray{u"25"_s}},
            {u"resolution"_s, QJsonArray{u"4K"_s}},
            {u"weather"_s, QJsonArray{u"Снег"_s}},
            {u"height"_s, QJsonArray{u"160"_s}},
            {u"timeOfDay"_s, QJsonArray{u"Ночь"_s}},
            {u"place"_s, QJsonArray{u"Город"_s}},
            {u"task"_s, u"Проезд без остановок"_s},
            {u"extra"_s, QJsonValue()},
            {u"comment"_s, QJsonValue()},
            {u"local_link"_s, u"C:\\Videos\\drive.mp4"_s},
            {u"date_record"_s, u"2026-12-30 14:30:12.000"_s}};
}

QStringList wayFormOrder() {
    // Holds the same fifteen keys as wayForm, so a key added there belongs here too.
    return {u"type"_s,       u"geo"_s,     u"street"_s,  u"season"_s,     u"fps"_s,
            u"resolution"_s, u"weather"_s, u"height"_s,  u"timeOfDay"_s,  u"place"_s,
            u"task"_s,       u"extra"_s,   u"comment"_s, u"local_link"_s, u"date_record"_s};
}

} // namespace TestSupport
