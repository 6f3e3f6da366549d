/*
 * Builds the events for the home feed, a single way, the map and the search, each tied to the
 * record its answer is read into. The feed and the search both yield a WayListPage, so their
 * results can be handled alike. Optional ids stay in the body as JSON null when absent instead of
 * being left out.
 */
#include "Ways.h"

#include "records/MapMarkersRequest.h"
#include "records/WayListPage.h"
#include "records/WayPageAnswer.h"

namespace Endpoints::Ways {

ApiGetEvent all(int page, int type) {
    return ApiGetEvent(QStringLiteral("/way/all"), {{QStringLiteral("page"), QString::number(page)},
                                                    {QStringLiteral("type"), QString::number(type)}})
        .reads<WayListPage>();
}

// A default QJsonValue is null, so no project gives project_uuid: null. An optional holding an
// empty string is not the same: it is sent as "".
ApiPostEvent get(const QString &wayId, const std::optional<QString> &projectId) {
    return ApiPostEvent(QStringLiteral("/way/get"),
                        {{QStringLiteral("lorvan_uuid"), wayId},
                         {QStringLiteral("project_uuid"), projectId ? QJsonValue(*projectId) : QJsonValue()}})
        .reads<WayPageAnswer>();
}

// Coordinates, zoom and type travel as JSON numbers, whereas all() turns its numbers into text for
// the query.
ApiPostEvent map(double lat, double lng, double zoom, const std::optional<QString> &user, int type) {
    return ApiPostEvent(QStringLiteral("/way/map/"),
                        {{QStringLiteral("lat"), lat},
                         {QStringLiteral("lng"), lng},
                         {QStringLiteral("zoom"), zoom},
                         {QStringLiteral("user"), user ? QJsonValue(*user) : QJsonValue()},
                         {QStringLiteral("type"), type}})
        .reads<MapMarkersRequest>();
}

ApiPostEvent search(int page, int maxPage, const QString &text) {
    return ApiPostEvent(QStringLiteral("/way/search/"), {{QStringLiteral("page"), page},
                                                         {QStringLiteral("maxPage"), maxPage},
                                                         {QStringLiteral("search"), text}})
        .reads<WayListPage>();
}

} // namespace Endpoints::Ways
