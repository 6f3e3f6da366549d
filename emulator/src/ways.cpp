// The feed and the way page.
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 12;

std::optional<int> integerQuery(const ApiCall &call, const char *key, int fallback) {
    if (!call.hasQuery(key))
        return fallback;
    bool ok = false;
    const int value = call.query(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// type -1: everything; 0: preview-only ways (not for sale); 1: ways on sale.
Reply feed(ApiCall &call) {
    const auto page = integerQuery(call, "page", 1);
    const auto type = integerQuery(call, "type", -1);
    if (!page || *page < 1)
        return Reply::failure(400, u"data_not_correct"_s, u"page must be a positive integer"_s);
    if (!type || *type < -1 || *type > 1)
        return Reply::failure(400, u"data_not_correct"_s, u"type must be -1, 0 or 1"_s);

    Database &db = call.context.db;
    const char *filter = " FROM ways WHERE (?1 = -1 OR (?1 = 1 AND payment_status = 1) "
                         "OR (?1 = 0 AND payment_status <> 1))";
    auto count = db.prepare((std::string("SELECT COUNT(*)") + filter).c_str());
    count.with(*type);
    count.next();
    const std::int64_t total = count.integer(0);
    const std::int64_t pages = std::max<std::int64_t>(1, (total + kPageSize - 1) / kPageSize);

    auto ids = db.prepare(
        (std::string("SELECT id") + filter + " ORDER BY published_at DESC, id DESC LIMIT ?2 OFFSET ?3")
            .c_str());
    ids.with(*type, kPageSize, std::int64_t(*page - 1) * kPageSize);
    WayRecords records(db, call.context.media);
    QJsonArray tiles;
    while (ids.next())
        tiles.append(records.tile(ids.integer(0), call.viewer));

    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"data"_s, tiles},
        {u"pages"_s, double(pages)},
    };
    if (call.viewer)
        answer.insert(u"verify_email"_s, call.viewer->verifyEmail);
    return Reply::ok(answer);
}

Reply wayPage(ApiCall &call, const QString &uuid, const std::optional<QString> &projectUuid) {
    Database &db = call.context.db;
    WayRecords records(db, call.context.media);
    const auto wayId = records.idOf(uuid);
    if (!wayId)
        return Reply::failure(404, u"not_found"_s, u"no way with this id"_s);
    const auto viewer = call.viewer;

    QJsonObject answer{
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"data"_s, *records.full(*wayId, viewer)},
        {u"auth"_s, bool(viewer)},
        {u"staff"_s, viewer && records.authorOf(*wayId) == viewer->id},
    };

    bool inCart = false;
    std::int64_t cartCount = 0;
    bool inProject = false;
    if (viewer) {
        answer.insert(
            u"user"_s,
            QJsonObject{{u"id"_s, viewer->uuid}, {u"name"_s, viewer->name}, {u"country"_s, viewer->country}});
        auto cart =
            db.prepare("SELECT COUNT(*), COALESCE(SUM(way_id = ?2), 0) FROM cart_items WHERE user_id = ?1");
        cart.with(viewer->id, *wayId);
        cart.next();
        cartCount = cart.integer(0);
        inCart = cart.integer(1) != 0;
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

Reply wayPageByBody(ApiCall &call) {
    const auto uuid = field::text(call.body, u"lorvan_uuid"_s);
    const QJsonValue project = call.body.value(u"project_uuid"_s);
    if (!uuid || !(project.isString() || project.isNull() || project.isUndefined()))
        return Reply::failure(400, u"data_not_correct"_s,
                              u"lorvan_uuid must be a text, project_uuid a text or null"_s);
    return wayPage(call, *uuid, project.isString() ? std::optional(project.toString()) : std::nullopt);
}

Reply wayPageByQuery(ApiCall &call) {
    if (!call.hasQuery("id"))
        return Reply::failure(400, u"data_not_correct"_s, u"id is required"_s);
    std::optional<QString> project;
    if (call.hasQuery("project_uuid"))
        project = call.query("project_uuid");
    return wayPage(call, call.query("id"), project);
}

} // namespace

void registerWays(Router &router) {
    router.api("GET", "/way/all", Access::Optional, feed);
    router.api("POST", "/way/get", Access::Optional, wayPageByBody);
    router.api("GET", "/way/get", Access::Optional, wayPageByQuery);
}
