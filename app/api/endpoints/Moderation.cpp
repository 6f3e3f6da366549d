/*
 * Describes complaints and hiding as POST events without sending them, and none of them names a
 * record for its answer. Both kinds of hiding share one request and differ only in which of its
 * two flags is true.
 */
#include "Moderation.h"

namespace Endpoints::Moderation {

namespace {
// Hiding an author still goes by a way's id: hideAuthor("7") gives way_id "7", bWay false and
// bUser true.
ApiPostEvent hidingRequest(const QString &wayId, bool way, bool user) {
    return ApiPostEvent(
        QStringLiteral("/way/hidden"),
        {{QStringLiteral("way_id"), wayId}, {QStringLiteral("bWay"), way}, {QStringLiteral("bUser"), user}});
}
} // namespace

ApiPostEvent complain(const QString &wayId, int reason, const QString &text) {
    return ApiPostEvent(QStringLiteral("/complaint/add"), {{QStringLiteral("way_id"), wayId},
                                                           {QStringLiteral("type"), reason},
                                                           {QStringLiteral("text"), text}});
}

ApiPostEvent hideWay(const QString &wayId) {
    return hidingRequest(wayId, true, false);
}

ApiPostEvent hideAuthor(const QString &wayId) {
    return hidingRequest(wayId, false, true);
}

} // namespace Endpoints::Moderation
