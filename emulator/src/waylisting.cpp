/*
 * Picks the ways a viewer may see and turns them into list pages or map features. Both outputs
 * start from the same private query, which applies the fixed filter in SQL, tests the search words
 * in C++ and hands back ids, newest first. A list page cuts its slice out of those ids and has
 * each way in it written as a tile, while the map reads place and poster per id, drops what lies
 * outside the radius and sorts by distance. The paging reader runs before this, so that the page
 * number and type are already in range when the filter is used.
 */
#include "waylisting.h"

#include "database.h"
#include "mediafiles.h"
#include "wayrecords.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Fixed SQL; every value is bound: ?1 type, ?2 author or NULL, ?3 viewer or NULL.
constexpr const char *kFilter =
    " FROM ways w JOIN users u ON u.id = w.user_id WHERE u.deleted_at IS NULL AND w.published = 1"
    " AND (?1 = -1 OR (?1 = 1 AND w.payment_status = 1) OR (?1 = 0 AND w.payment_status <> 1))"
    " AND (?2 IS NULL OR w.user_id = ?2)"
    " AND (?3 IS NULL OR w.user_id = ?3 OR (NOT EXISTS (SELECT 1 FROM hidden_ways h"
    " WHERE h.user_id = ?3 AND h.way_id = w.id) AND NOT EXISTS (SELECT 1 FROM hidden_authors a"
    " WHERE a.user_id = ?3 AND a.author_id = w.user_id)))";
// The id breaks ties between equal publication times. Each page request runs the query anew, so
// without a total order a way could show up on two pages or on none.
constexpr const char *kOrder = " ORDER BY w.published_at DESC, w.id DESC";

// An absent key gives the fallback, but a key that is present and is not a whole number gives
// nothing, so "page=abc" is refused instead of read as page 1.
std::optional<int> integerQuery(const ApiCall &call, const char *key, int fallback) {
    if (!call.hasQuery(key))
        return fallback;
    bool ok = false;
    const int value = call.query(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The tag words of the fixed vocabularies (time of day, weather, place, season) in the two
// interface languages; a way tagged in one is found by the other.
const QHash<QString, QString> &translations() {
    // Built on the first call and shared from then on; C++ guarantees that this initialisation
    // runs once even with several threads.
    static const QHash<QString, QString> table = [] {
        const char *const pairs[][2] = {
            {"Morning", "Утро"},
            {"Day", "День"},
            {"Evening", "Вечер"},
            {"Mode", "Режим"},
            {"Night", "Ночь"},
            {"Sunny", "Солнечно"},
            {"Cloudy", "Облачно"},
            {"Partly cloudy", "Переменная облачность"},
            {"Rainy", "Дождливо"},
            {"Snow", "Снег"},
            {"Fog", "Туман"},
            {"Road", "Дорога"},
            {"City", "Город"},
            {"Field", "Поле"},
            {"Village", "Деревня"},
            {"Forest", "Лес"},
            {"Skyscrapers", "Небоскрёбы"},
            {"Cottage village", "Коттеджный посёлок"},
            {"Bridge", "Мост"},
            {"Embankment", "Набережная"},
            {"Winter", "Зима"},
            {"Spring", "Весна"},
            {"Summer", "Лето"},
            {"Autumn", "Осень"},
        };
        QHash<QString, QString> both;
        for (const auto &pair : pairs) {
            const QString en = QString::fromUtf8(pair[0]);
            const QString ru = QString::fromUtf8(pair[1]);
            // Keys are lower-cased and values keep their case, so a lookup must lower-case the tag
            // first. Each pair goes in both ways: "fog" leads to "Туман" and "туман" to "Fog".
            both.insert(en.toLower(), ru);
            both.insert(ru.toLower(), en);
        }
        return both;
    }();
    return table;
}

// What a search looks through, lower-cased and with "ё" read as "е", as people type it.
QString searchable(const QString &text) {
    QString folded = text.toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

// Great-circle distance by the haversine formula, taking degrees. One degree of latitude comes to
// about 111.2 km (6371 * pi / 180).
double distanceKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double kEarthKm = 6371.0;
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root slightly above 1 for opposite points, where asin would return
    // NaN; the min prevents that.
    return 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace

std::optional<Reply> WayListing::readPaging(const ApiCall &call, int *page, int *type) {
    const auto pageValue = integerQuery(call, "page", 1);
    const auto typeValue = integerQuery(call, "type", -1);
    if (!pageValue || *pageValue < 1)
        return Reply::failure(400, u"data_not_correct"_s, u"page must be a positive integer"_s);
    if (!typeValue || *typeValue < -1 || *typeValue > 1)
        return Reply::failure(400, u"data_not_correct"_s, u"type must be -1, 0 or 1"_s);
    *page = *pageValue;
    *type = *typeValue;
    // An empty result means success, and page and type are written only on this path; after a
    // refusal they keep the caller's values.
    return std::nullopt;
}

std::vector<std::int64_t> WayListing::matching(const WayFilter &filter) {
    const QStringList words = searchable(filter.text).split(u' ', Qt::SkipEmptyParts);
    const QByteArray sql = QByteArray("SELECT w.id, w.street, w.task, w.extra") + kFilter + kOrder;
    auto rows = m_db.prepare(sql.constData());
    rows.with(filter.type, filter.authorId, filter.viewerId);
    std::vector<std::int64_t> ids;
    while (rows.next()) {
        const std::int64_t id = rows.integer(0);
        // Without search words the SQL filter alone decides, which also spares the tag query per
        // way.
        if (words.isEmpty()) {
            ids.push_back(id);
            continue;
        }
        // The newline join keeps the end of one text and the start of the next from reading as one
        // word.
        QStringList texts{rows.text(1), rows.text(2), rows.text(3)};
        auto tags = m_db.prepare("SELECT name FROM way_tags WHERE way_id = ?1");
        tags.with(id);
        while (tags.next()) {
            texts << tags.text(0);
            // A tag outside the vocabularies yields an empty string here, which adds nothing to
            // find.
            texts << translations().value(tags.text(0).toLower());
        }
        const QString haystack = searchable(texts.join(u'\n'));
        // Words match as substrings and may come from different texts: "fore sunny" finds a way
        // tagged Forest and Sunny.
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &word) { return haystack.contains(word); }))
            ids.push_back(id);
    }
    return ids;
}

WayPage WayListing::page(const WayFilter &filter, const std::optional<UserRecord> &viewer, int page) {
    const std::vector<std::int64_t> ids = matching(filter);
    WayPage result;
    // Division rounded up: 24 ids give 35 / 12 = 2 pages, 25 give 36 / 12 = 3, and none gives 0,
    // which is raised to 1.
    result.pages = std::max<std::int64_t>(1, (std::int64_t(ids.size()) + kPageSize - 1) / kPageSize);
    WayRecords records(m_db, m_media);
    // Pages count from 1, so page 3 starts at index 24. A page past the end gives no tiles but
    // still reports the last page.
    const std::size_t first = std::size_t(page - 1) * kPageSize;
    for (std::size_t i = first; i < ids.size() && i < first + kPageSize; ++i)
        result.tiles.append(records.tile(ids[i], viewer));
    return result;
}

QJsonArray WayListing::markers(const WayFilter &filter, const MapArea &area) {
    struct Marker {
        double distance;
        QJsonObject feature;
    };
    std::vector<Marker> found;
    for (const std::int64_t id : matching(filter)) {
        auto row = m_db.prepare("SELECT uuid, geo_lat, geo_lng, poster_32, street FROM ways WHERE id = ?1 "
                                "AND geo_lat IS NOT NULL AND geo_lng IS NOT NULL AND poster_32 IS NOT NULL");
        row.with(id);
        if (!row.next())
            continue;
        const double lat = row.real(1);
        const double lng = row.real(2);
        const double distance = distanceKm(area.lat, area.lng, lat, lng);
        if (distance > area.radiusKm)
            continue;
        // The coordinates go longitude first, as GeoJSON requires.
        found.push_back(
            {distance,
             QJsonObject{
                 {u"id"_s, row.text(0)},
                 {u"type"_s, u"Feature"_s},
                 {u"geometry"_s,
                  QJsonObject{{u"type"_s, u"Point"_s},
                              {u"coordinates"_s, QJsonArray{floatNumber(lng), floatNumber(lat)}}}},
                 {u"properties"_s,
                  QJsonObject{{u"poster"_s, QJsonObject{{u"poster_32"_s, m_media.url(row.text(3))}}},
                              {u"street"_s, row.text(4)}}},
             }});
    }
    // Sorting has to come before the cut below, so that the nearest ways are the ones kept. Being
    // stable, it leaves ways at the same distance newest first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Marker &a, const Marker &b) { return a.distance < b.distance; });
    QJsonArray features;
    for (std::size_t i = 0; i < found.size() && i < std::size_t(kMaxMarkers); ++i)
        features.append(found[i].feature);
    return features;
}
