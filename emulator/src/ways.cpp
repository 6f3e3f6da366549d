// The feed and the way page.
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "waylisting.h"
#include "wayrecords.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Answers one page of the feed. Bad paging values end the request before the database is queried,
// and a page past the last one gives empty data, not an error.
Reply feed(ApiCall &call) {
    int page = 1;
    int type = -1;
    if (auto refused = WayListing::readPaging(call, &page, &type))
        return *refused;
    WayFilter filter;
    // For a guest viewerId stays empty, which switches off the test for hidden ways and authors in
    // the filter.
    if (call.viewer)
        filter.viewerId = call.viewer->id;
    filter.type = type;
    const WayPage found = WayListing(call.context.db, call.context.media).page(filter, call.viewer, page);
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

// Shared by both routes for a single way; they differ only in where the two uuids come from. The
// answer joins the full record with the viewer's own state: account, cart and project.
Reply wayPage(ApiCall &call, const QString &uuid, const std::optional<QString> &projectUuid) {
    Database &db = call.context.db;
    WayRecords records(db, call.context.media);
    const auto viewer = call.viewer;
    const auto wayId = records.idOf(uuid);
    // A deleted account's ways stay open only to those who bought them.
    if (!wayId || (records.authorDeleted(*wayId) && !records.purchased(*wayId, viewer)) ||
        records.unpublishedFor(*wayId, viewer))
        return Reply::failure(404, u"not_found"_s, u"no way with this id"_s);

    // full() may be dereferenced only because the check above has found the way. For a guest, auth
    // and staff are both false.
    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"data"_s, *records.full(*wayId, viewer)},
        {u"auth"_s, bool(viewer)},
        {u"staff"_s, viewer && records.authorOf(*wayId) == viewer->id},
    };

    // These defaults are what a guest gets; the three keys are written at the end in either case.
    bool inCart = false;
    std::int64_t cartCount = 0;
    bool inProject = false;
    if (viewer) {
        answer.insert(
            u"user"_s,
            QJsonObject{{u"id"_s, viewer->uuid}, {u"name"_s, viewer->name}, {u"country"_s, viewer->country}});
        // One query gives both the size of the cart and whether this way is in it. With ways 4, 7
        // and 9 in the cart and way 7 open, it returns 3 and 1. SUM over no rows is NULL, hence
        // the COALESCE to 0 for an empty cart.
        auto cart =
            db.prepare("SELECT COUNT(*), COALESCE(SUM(way_id = ?2), 0) FROM cart_items WHERE user_id = ?1");
        cart.with(viewer->id, *wayId);
        // An aggregate without GROUP BY yields exactly one row, so the result of next() needs no
        // test.
        cart.next();
        cartCount = cart.integer(0);
        inCart = cart.integer(1) != 0;
        // The project must belong to the viewer as well as hold the way; someone else's project
        // uuid gives false, not an error.
        if (projectUuid) {
            auto member = db.prepare("SELECT 1 FROM project_ways pw JOIN projects p ON p.id = pw.project_id "
                                     "WHERE p.uuid = ?1 AND p.user_id = ?2 AND pw.way_id = ?3");
            member.with(*projectUuid, viewer->id, *wayId);
            inProject = member.next();
        }
    }
    answer.insert(u"check_cartItem"_s, inCart);
    answer.insert(u"count_cart_items"_s, double(cartCount));
    answer.insert(u"bAppend"_s, inProject);
    return Reply::ok(answer);
}

// A project_uuid that is missing or null means no project, while a number or an object is refused
// with 400.
Reply wayPageByBody(ApiCall &call) {
    const auto uuid = field::text(call.body, u"lorvan_uuid"_s);
    const QJsonValue project = call.body.value(u"project_uuid"_s);
    if (!uuid || !(project.isString() || project.isNull() || project.isUndefined()))
        return Reply::failure(400, u"data_not_correct"_s,
                              u"lorvan_uuid must be a text, project_uuid a text or null"_s);
    return wayPage(call, *uuid, project.isString() ? std::optional(project.toString()) : std::nullopt);
}

// Only the presence of id is checked here; a value that matches no way ends in the 404 of wayPage.
Reply wayPageByQuery(ApiCall &call) {
    if (!call.hasQuery("id"))
        return Reply::failure(400, u"data_not_correct"_s, u"id is required"_s);
    std::optional<QString> project;
    if (call.hasQuery("project_uuid"))
        project = call.query("project_uuid");
    return wayPage(call, call.query("id"), project);
}

} // namespace

// Access is optional on all three routes, so the handlers test call.viewer themselves before they
// use it.
void registerWays(Router &router) {
    router.api("GET", "/way/all", Access::Optional, feed);
    router.api("POST", "/way/get", Access::Optional, wayPageByBody);
    router.api("GET", "/way/get", Access::Optional, wayPageByQuery);
}
