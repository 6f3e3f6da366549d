// Place search and reverse geocoding at the Nominatim service's own paths, answered from the small
// gazetteer in places.cpp.
#include "apicall.h"
#include "modules.h"
#include "places.h"
#include "router.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A parameter the request lacks comes back as an empty string, so callers that must tell missing
// from empty ask has_param first.
QString param(const httplib::Request &request, const char *key) {
    return QString::fromStdString(request.get_param_value(key));
}

// Every answer of both paths, errors included, leaves through here, so web pages from any origin
// can read it.
void sendJson(httplib::Response &response, int status, const QJsonDocument &document) {
    response.status = status;
    response.set_content(document.toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
    response.set_header("Access-Control-Allow-Origin", "*");
}

// The service's own error form.
void sendError(httplib::Response &response, int status, const QString &message) {
    sendJson(
        response, status,
        QJsonDocument(QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, status}, {u"message"_s, message}}}}));
}

// Reads the parameters both paths share; false when the answer (an error) is already set.
bool readStyle(const httplib::Request &request, httplib::Response &response, places::Style *style) {
    // Only an absent format falls back to jsonv2; a present but empty one is refused like any
    // unknown name.
    const QString format = request.has_param("format") ? param(request, "format") : u"jsonv2"_s;
    if (format != u"json" && format != u"jsonv2") {
        sendError(response, 400,
                  u"Parameter 'format' must be one of: json, jsonv2 (the only formats emulated)."_s);
        return false;
    }
    style->v2 = format == u"jsonv2";
    // The query parameter wins over the browser's header, even when it is empty.
    const QString language = request.has_param("accept-language")
                                 ? param(request, "accept-language")
                                 : QString::fromStdString(request.get_header_value("Accept-Language"));
    // Only the start of the list counts: "en-US,en;q=0.9" selects English, "de,en;q=0.5" does not.
    style->english = language.trimmed().startsWith(u"en"_s, Qt::CaseInsensitive);
    return true;
}

std::optional<double> number(const httplib::Request &request, const char *key) {
    bool ok = false;
    const double value = param(request, key).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

void search(const httplib::Request &request, httplib::Response &response) {
    places::Style style;
    if (!readStyle(request, response, &style))
        return;
    style.addressDetails = param(request, "addressdetails") == u"1";
    int limit = 10;
    if (request.has_param("limit")) {
        bool ok = false;
        // An unreadable limit parses as 0 and is clamped to 1, so ok must be checked afterwards to
        // restore 10. Readable ones are only clamped: 0 gives 1, 100 gives 40.
        limit = std::clamp(param(request, "limit").toInt(&ok), 1, 40);
        if (!ok)
            limit = 10;
    }
    sendJson(response, 200, QJsonDocument(places::search(param(request, "q"), limit, style)));
}

void reverse(const httplib::Request &request, httplib::Response &response) {
    places::Style style;
    if (!readStyle(request, response, &style))
        return;
    const auto lat = number(request, "lat");
    const auto lon = number(request, "lon");
    if (!lat || !lon) {
        sendError(response, 400, u"Need coordinates or OSM object to lookup."_s);
        return;
    }
    // The bounds themselves are valid: latitude 90 and longitude -180 pass, 90.1 does not.
    if (std::abs(*lat) > 90 || std::abs(*lon) > 180) {
        sendError(response, 400, u"Invalid coordinates."_s);
        return;
    }
    // Without a zoom the finest level, 18, applies; 25 is clamped to 18.
    const int zoom = request.has_param("zoom") ? std::clamp(param(request, "zoom").toInt(), 0, 18) : 18;
    const QJsonObject place = places::reverse(*lat, *lon, zoom, style);
    // Finding no place is still a 200, with error as a plain string instead of the code and
    // message object sendError builds.
    sendJson(response, 200,
             QJsonDocument(place.isEmpty() ? QJsonObject{{u"error"_s, u"Unable to geocode"_s}} : place));
}

} // namespace

void registerGeocoder(Router &router) {
    router.route("GET", "/search", search);
    router.route("GET", "/reverse", reverse);
}
