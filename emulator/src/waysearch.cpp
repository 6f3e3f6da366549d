// Finding ways: by place for the map, and by text.
#include "database.h"
#include "modules.h"
#include "router.h"
#include "waylisting.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Finds ways around a map point, answered as a GeoJSON feature collection, or by text, answered as
// a page of tiles. Each handler checks the JSON body first, collects the conditions in a WayFilter
// and leaves the querying to WayListing. Both accept anonymous callers; only markers can ask for a
// sign-in, when the caller wants their own ways.
constexpr int kSearchMax = 200;

// A missing key reads as undefined, which is not a number either, so absent, null and text values
// all come back as nothing.
std::optional<double> number(const QJsonObject &body, const QString &key) {
    const QJsonValue value = body.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Tells three cases apart: absent or null gives the fallback, an unusable value gives nothing, and
// a whole number gives itself. So 2.0 passes as 2, while 2.5 and the text "2" are refused. The 1e9
// limit keeps the final cast within int, since converting an out-of-range double is undefined.
std::optional<int> integer(const QJsonObject &body, const QString &key, int fallback) {
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble()) ||
        std::abs(value.toDouble()) > 1e9)
        return std::nullopt;
    return int(value.toDouble());
}

// About two and a half tile widths around the point: the neighbourhood of the view at that zoom.
double radiusKm(double zoom) {
    constexpr double kEquatorKm = 40075.0;
    // Each zoom step halves the radius: zoom 10 gives 100187.5 / 1024, about 98 km. Zoom 0 is
    // capped at half the equator, 20037.5 km, and zoom 22, which would give about 24 m, is raised
    // to 0.5 km.
    return std::clamp(kEquatorKm * 2.5 / std::pow(2.0, zoom), 0.5, kEquatorKm / 2);
}

Reply markers(ApiCall &call) {
    const auto lat = number(call.body, u"lat"_s);
    const auto lng = number(call.body, u"lng"_s);
    const auto zoom = number(call.body, u"zoom"_s);
    const auto type = integer(call.body, u"type"_s, -1);
    if (!lat || !lng || !zoom || *lat < -90 || *lat > 90)
        return Reply::failure(400, u"data_not_correct"_s, u"lat, lng and zoom must be numbers"_s);
    // A missing type has already become -1, so an empty value here means that something unusable
    // was sent.
    if (!type || *type < -1 || *type > 1)
        return Reply::failure(400, u"data_not_correct"_s, u"type must be -1, 0 or 1"_s);

    WayFilter filter;
    if (call.viewer)
        filter.viewerId = call.viewer->id;
    filter.type = *type;
    const QJsonValue user = call.body.value(u"user"_s);
    // The text "-1" stands for the caller's own ways and needs a sign-in; other texts are taken as
    // a user's uuid. Null or absent leaves authorId unset, so no author is asked for.
    if (user.isString()) {
        if (user.toString() == u"-1") {
            if (!call.viewer)
                return Reply::notSignedIn();
            filter.authorId = call.viewer->id;
        } else {
            const auto author = call.context.users.byUuid(user.toString());
            if (!author)
                return Reply::failure(404, u"not_found"_s, u"no user with this id"_s);
            filter.authorId = author->id;
        }
    } else if (!user.isNull() && !user.isUndefined()) {
        return Reply::failure(400, u"data_not_correct"_s, u"user must be a text or null"_s);
    }

    // Longitudes past the date line come back into range, as the map repeats.
    const double longitude = std::remainder(*lng, 360.0);
    // The remainder is taken from the nearest multiple of 360, so 190 becomes -170 and 370 becomes
    // 10. Zoom is clamped to 0..22 before it is turned into a radius.
    const QJsonArray features =
        WayListing(call.context.db, call.context.media)
            .markers(filter, MapArea{*lat, longitude, radiusKm(std::clamp(*zoom, 0.0, 22.0))});
    return Reply::ok(
        {{u"log"_s, u""_s},
         {u"info"_s, u"ok"_s},
         {u"data"_s, QJsonObject{{u"type"_s, u"FeatureCollection"_s}, {u"features"_s, features}}},
         {u"pages"_s, 1}});
}

// An empty text finds every way, so the search module opens with the whole catalogue.
Reply search(ApiCall &call) {
    const auto page = integer(call.body, u"page"_s, 1);
    const QJsonValue text = call.body.value(u"search"_s);
    if (!page || *page < 1)
        return Reply::failure(400, u"data_not_correct"_s, u"page must be a positive integer"_s);
    // Undefined and null both convert to an empty text, so they pass the length check. The length
    // counts UTF-16 units: 200 are accepted, 201 refused.
    if (!(text.isString() || text.isUndefined() || text.isNull()) || text.toString().size() > kSearchMax)
        return Reply::failure(400, u"data_not_correct"_s,
                              u"search must be a text of at most %1 characters"_s.arg(kSearchMax));
    WayFilter filter;
    if (call.viewer)
        filter.viewerId = call.viewer->id;
    filter.text = text.toString();
    const WayPage found = WayListing(call.context.db, call.context.media).page(filter, call.viewer, *page);
    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"data"_s, found.tiles},
        {u"pages"_s, double(found.pages)},
    };
    if (call.viewer)
        answer.insert(u"verify_email"_s, call.viewer->verifyEmail);
    return Reply::ok(answer);
}

} // namespace

void registerWaySearch(Router &router) {
    router.api("POST", "/way/map/", Access::Optional, markers);
    router.api("POST", "/way/search/", Access::Optional, search);
}
