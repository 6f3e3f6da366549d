// A user's projects (bookmarks).
#include "crypto.h"
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Compared with the trimmed name, in UTF-16 units.
constexpr int kNameMax = 100;
// Enforced when a project is added; listing does not depend on it.
constexpr int kProjectsMax = 200;
// The client only ever asks for the first page, so a page holds more than anyone keeps.
constexpr int kPageSize = 100;

// A missing page means the first one. A page that is present must be a whole number from 1 up;
// "0", "-2" and "abc" give nullopt, which the callers turn into a 400.
std::optional<int> pageOf(const ApiCall &call) {
    if (!call.hasQuery("page"))
        return 1;
    bool ok = false;
    const int page = call.query("page").toInt(&ok);
    return ok && page >= 1 ? std::optional(page) : std::nullopt;
}

// Rounds up, with at least one page even for an empty list: 0 and 100 entries give 1 page, 101
// give 2.
std::int64_t pagesFor(std::int64_t count) {
    return std::max<std::int64_t>(1, (count + kPageSize - 1) / kPageSize);
}

Reply listProjects(ApiCall &call) {
    const auto page = pageOf(call);
    if (!page)
        return Reply::failure(400, u"data_not_correct"_s, u"page must be a positive integer"_s);
    Database &db = call.context.db;
    // The total needs its own query, since the one below sees a single page.
    auto count = db.prepare("SELECT COUNT(*) FROM projects WHERE user_id = ?1");
    count.with(call.viewer->id);
    count.next();
    const std::int64_t total = count.integer(0);

    auto rows = db.prepare(
        "SELECT p.uuid, p.name, (SELECT COUNT(*) FROM project_ways pw JOIN ways w ON w.id = pw.way_id "
        "JOIN users u ON u.id = w.user_id WHERE pw.project_id = p.id AND u.deleted_at IS NULL) "
        "FROM projects p WHERE p.user_id = ?1 ORDER BY p.created_at DESC, p.id DESC LIMIT ?2 OFFSET ?3");
    // Page 3 starts at offset 200. The page is widened to 64 bits before multiplying, so a very
    // large page number cannot overflow an int.
    rows.with(call.viewer->id, kPageSize, std::int64_t(*page - 1) * kPageSize);
    QJsonArray projects;
    // A page past the end gives an empty list with the usual page count, not an error. The count
    // in column 2 leaves out ways whose author's account is deleted.
    while (rows.next())
        projects.append(QJsonObject{
            {u"uuid"_s, rows.text(0)}, {u"name"_s, rows.text(1)}, {u"count"_s, double(rows.integer(2))}});
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"ok"_s},
                      {u"data"_s, projects},
                      {u"pages"_s, double(pagesFor(total))}});
}

// Names are kept as the plain text typed, outer blanks trimmed; line breaks and other control
// characters have no place in a one-line name.
Reply addProject(ApiCall &call) {
    const auto typed = field::text(call.body, u"name"_s);
    if (!typed)
        return Reply::failure(400, u"data_not_correct"_s, u"name must be a text"_s);
    // Trimming comes before the checks, so a name of blanks counts as empty, and a line break at
    // the end is removed instead of refused.
    const QString name = typed->trimmed();
    if (name.isEmpty())
        return Reply::failure(400, u"name_empty"_s, u"the name is empty"_s);
    if (name.size() > kNameMax)
        return Reply::failure(400, u"name_too_long"_s,
                              u"the name has more than %1 characters"_s.arg(kNameMax));
    // After trimming, this catches tabs and line breaks inside the name.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return Reply::failure(400, u"name_not_correct"_s, u"the name holds control characters"_s);

    Database &db = call.context.db;
    // The count and the insert belong to one transaction, so the limit is judged on the same state
    // that the new row joins. The early return below leaves without a commit, when nothing has
    // been written yet.
    Database::Transaction transaction(db);
    auto count = db.prepare("SELECT COUNT(*) FROM projects WHERE user_id = ?1");
    count.with(call.viewer->id);
    count.next();
    // A user with 199 projects may add one more; at 200 the request is refused.
    if (count.integer(0) >= kProjectsMax)
        return Reply::failure(400, u"too_many_projects"_s, u"at most %1 projects"_s.arg(kProjectsMax));
    // The uuid is the identifier clients see and send back; the numeric row id stays inside the
    // database.
    const QString uuid = crypto::randomUuid();
    db.prepare("INSERT INTO projects(uuid, user_id, name, created_at) VALUES(?1, ?2, ?3, ?4)")
        .with(uuid, call.viewer->id, name, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    // Committed before the success reply is built, so a client that gets the uuid can use it at
    // once.
    transaction.commit();
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"created"_s},
                      {u"data"_s, QJsonObject{{u"uuid"_s, uuid}, {u"name"_s, name}}}});
}

// Anyone with the project's identifier may look at it: the identifier is what a shared link
// carries, and it cannot be guessed. Ways of deleted accounts and ways without posters are left
// out.
Reply projectWays(ApiCall &call) {
    const auto page = pageOf(call);
    // Both faults share one reply. pageOf() has already supplied 1 for a missing page, so only a
    // bad value fails here.
    if (!call.hasQuery("project_id") || !page)
        return Reply::failure(400, u"data_not_correct"_s, u"project_id and a positive page are required"_s);
    Database &db = call.context.db;
    // The lookup goes by uuid alone, with no condition on the owner, which is what lets a shared
    // link work.
    auto project = db.prepare("SELECT id, name FROM projects WHERE uuid = ?1");
    project.with(call.query("project_id"));
    if (!project.next())
        return Reply::failure(404, u"project_not_found"_s, u"no project with this id"_s);
    const std::int64_t projectId = project.integer(0);
    const QString name = project.text(1);

    // The count and the page query share this text, so the number of pages matches the rows that
    // can be listed. It starts with a blank because it is appended straight to the select list.
    const char *entries =
        " FROM project_ways pw JOIN ways w ON w.id = pw.way_id JOIN users u ON u.id = w.user_id "
        "WHERE pw.project_id = ?1 AND u.deleted_at IS NULL AND w.poster_250 IS NOT NULL "
        "AND w.poster_32 IS NOT NULL";
    const QByteArray countSql = QByteArray("SELECT COUNT(*)") + entries;
    auto count = db.prepare(countSql.constData());
    count.with(projectId);
    count.next();
    const std::int64_t total = count.integer(0);

    // The reads below go by column position, so a change to this list must be carried through to
    // them. The first uuid belongs to the entry in the project, the second to the way itself. The
    // id in the ordering keeps pages steady when ways were added in the same second.
    const QByteArray rowSql = QByteArray("SELECT pw.uuid, pw.rating, pw.comment, w.id, w.uuid, w.street, "
                                         "w.duration, w.poster_250, w.poster_32") +
                              entries + " ORDER BY pw.added_at DESC, pw.id DESC LIMIT ?2 OFFSET ?3";
    auto rows = db.prepare(rowSql.constData());
    rows.with(projectId, kPageSize, std::int64_t(*page - 1) * kPageSize);
    QJsonArray list;
    while (rows.next()) {
        // Both posters can be read without a null test, because the shared condition has already
        // excluded rows that lack one. A missing street is shown as "-".
        QJsonObject way{
            {u"uuid"_s, rows.text(4)},
            {u"poster"_s, QJsonObject{{u"poster_250"_s, call.context.media.url(rows.text(7))},
                                      {u"poster_32"_s, call.context.media.url(rows.text(8))}}},
            {u"street"_s, rows.optionalText(5).value_or(u"-"_s)},
        };
        // Runs once for each listed way, up to 100 times a page. Only the first tag by position is
        // used, and a way without such a tag gets no height key.
        auto height =
            db.prepare("SELECT name FROM way_tags WHERE way_id = ?1 AND kind = 7 ORDER BY position");
        height.with(rows.integer(3));
        if (height.next())
            way.insert(u"height"_s, WayRecords::tag(7, height.text(0)));
        // A null duration leaves the key out instead of sending null; the comment below is handled
        // the same way.
        if (!rows.isNull(6))
            way.insert(u"time"_s, rows.text(6));
        QJsonObject entry{{u"id"_s, rows.text(0)}, {u"way"_s, way}, {u"rating"_s, floatNumber(rows.real(1))}};
        if (!rows.isNull(2))
            entry.insert(u"comment"_s, rows.text(2));
        list.append(entry);
    }
    return Reply::ok({{u"log"_s, u""_s},
                      {u"data"_s, list},
                      {u"info"_s, u"ok"_s},
                      {u"name"_s, name},
                      {u"pages"_s, double(pagesFor(total))}});
}

// The row ids are for the queries that follow. The project's name travels along because answer()
// sends it back.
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
    // The owner is part of the condition, so someone else's project gets the same 404 as one that
    // does not exist. appendWay() and removeWay() make no ownership check of their own and rely on
    // this one.
    auto project = call.context.db.prepare("SELECT id, name FROM projects WHERE uuid = ?1 AND user_id = ?2");
    project.with(*projectUuid, call.viewer->id);
    if (!project.next())
        return Reply::failure(404, u"project_not_found"_s, u"no project of yours with this id"_s);
    found.projectId = project.integer(0);
    found.projectName = project.text(1);

    WayRecords records(call.context.db, call.context.media);
    const auto wayId = records.idOf(*wayUuid);
    // A way whose author is deleted is treated as unknown. The test for a missing id must come
    // first, because the second half dereferences it.
    if (!wayId || records.authorDeleted(*wayId))
        return Reply::failure(404, u"not_found"_s, u"no way with this id"_s);
    found.wayId = *wayId;
    return found;
}

// The first flag says whether this request altered anything, the last whether the way is in the
// project afterwards. Appending a way twice answers true, true and then false, true.
Reply answer(bool changed, const Target &target, bool inProject) {
    return Reply::ok({{u"log"_s, u""_s},
                      {u"data"_s, changed},
                      {u"info"_s, target.projectName},
                      {u"bAppend"_s, inProject}});
}

// Repeating the request is not an error: the second time it reports no change and leaves the
// existing entry as it is, with its rating, comment and date.
Reply appendWay(ApiCall &call) {
    auto found = target(call);
    if (auto *refused = std::get_if<Reply>(&found))
        return *refused;
    const auto &way = std::get<Target>(found);
    auto exists = call.context.db.prepare("SELECT 1 FROM project_ways WHERE project_id = ?1 AND way_id = ?2");
    exists.with(way.projectId, way.wayId);
    if (exists.next())
        return answer(false, way, true);
    // The rating and comment are not named, so they take the defaults of their columns. The entry
    // gets a uuid of its own, which projectWays() sends as its id.
    call.context.db
        .prepare("INSERT INTO project_ways(uuid, project_id, way_id, added_at) VALUES(?1, ?2, ?3, ?4)")
        .with(crypto::randomUuid(), way.projectId, way.wayId,
              QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    return answer(true, way, true);
}

// The counterpart of appendWay(): removing a way that is not in the project succeeds and reports
// no change.
Reply removeWay(ApiCall &call) {
    auto found = target(call);
    if (auto *refused = std::get_if<Reply>(&found))
        return *refused;
    const auto &way = std::get<Target>(found);
    // Looked up before deleting so that the reply can tell a real removal from a repeated request.
    auto exists = call.context.db.prepare("SELECT 1 FROM project_ways WHERE project_id = ?1 AND way_id = ?2");
    exists.with(way.projectId, way.wayId);
    if (!exists.next())
        return answer(false, way, false);
    // Deletes by project and way, not by the entry's own uuid, since the body names only those
    // two.
    call.context.db.prepare("DELETE FROM project_ways WHERE project_id = ?1 AND way_id = ?2")
        .with(way.projectId, way.wayId)
        .run();
    return answer(true, way, false);
}

} // namespace

// Only reading a project is open to visitors who are not signed in; the other handlers use the
// viewer's id without testing for it.
void registerProjects(Router &router) {
    router.api("GET", "/project/all", Access::Required, listProjects);
    router.api("POST", "/project/add", Access::Required, addProject);
    router.api("GET", "/project/get", Access::Optional, projectWays);
    router.api("POST", "/project/way/append", Access::Required, appendWay);
    router.api("POST", "/project/way/delete", Access::Required, removeWay);
}
