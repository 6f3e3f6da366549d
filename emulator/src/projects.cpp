// A user's projects (bookmarks).
#include "crypto.h"
#include "database.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QDateTime>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

struct Target {
    std::int64_t projectId = 0;
    QString projectName;
    std::int64_t wayId = 0;
};

// Finds the viewer's project and the way named in the body, or the reply that refuses them.
std::variant<Target, Reply> target(ApiCall &call) {
    const auto projectUuid = field::text(call.body, u"uuid_project"_s);
    const auto wayUuid = field::text(call.body, u"uuid_lorvan"_s);
    if (!projectUuid || !wayUuid)
        return Reply::failure(400, u"data_not_correct"_s, u"uuid_project and uuid_lorvan must be texts"_s);

    Target found;
    auto project = call.context.db.prepare("SELECT id, name FROM projects WHERE uuid = ?1 AND user_id = ?2");
    project.with(*projectUuid, call.viewer->id);
    if (!project.next())
        return Reply::failure(404, u"project_not_found"_s, u"no project of yours with this id"_s);
    found.projectId = project.integer(0);
    found.projectName = project.text(1);

    WayRecords records(call.context.db, call.context.media);
    const auto wayId = records.idOf(*wayUuid);
    if (!wayId || records.authorDeleted(*wayId))
        return Reply::failure(404, u"not_found"_s, u"no way with this id"_s);
    found.wayId = *wayId;
    return found;
}

Reply answer(bool changed, const Target &target, bool inProject) {
    return Reply::ok({{u"log"_s, u""_s},
                      {u"data"_s, changed},
                      {u"info"_s, target.projectName},
                      {u"bAppend"_s, inProject}});
}

Reply appendWay(ApiCall &call) {
    auto found = target(call);
    if (auto *refused = std::get_if<Reply>(&found))
        return *refused;
    const auto &way = std::get<Target>(found);
    auto exists = call.context.db.prepare("SELECT 1 FROM project_ways WHERE project_id = ?1 AND way_id = ?2");
    exists.with(way.projectId, way.wayId);
    if (exists.next())
        return answer(false, way, true);
    call.context.db
        .prepare("INSERT INTO project_ways(uuid, project_id, way_id, added_at) VALUES(?1, ?2, ?3, ?4)")
        .with(crypto::randomUuid(), way.projectId, way.wayId,
              QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    return answer(true, way, true);
}

Reply removeWay(ApiCall &call) {
    auto found = target(call);
    if (auto *refused = std::get_if<Reply>(&found))
        return *refused;
    const auto &way = std::get<Target>(found);
    auto exists = call.context.db.prepare("SELECT 1 FROM project_ways WHERE project_id = ?1 AND way_id = ?2");
    exists.with(way.projectId, way.wayId);
    if (!exists.next())
        return answer(false, way, false);
    call.context.db.prepare("DELETE FROM project_ways WHERE project_id = ?1 AND way_id = ?2")
        .with(way.projectId, way.wayId)
        .run();
    return answer(true, way, false);
}

} // namespace

void registerProjects(Router &router) {
    router.api("POST", "/project/way/append", Access::Required, appendWay);
    router.api("POST", "/project/way/delete", Access::Required, removeWay);
}
