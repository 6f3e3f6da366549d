// Complaints about ways, and hiding a way or an author from one's own lists.
#include "database.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QDateTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The refusal text in addComplaint spells out the highest reason, 8, so it must change together
// with this count.
constexpr int kReasons = 9; // dislike, bullying, ..., other
constexpr int kTextMax = 2000;

Reply addComplaint(ApiCall &call) {
    Reply refused;
    // On failure the helper leaves the finished answer in refused, which is passed on unchanged.
    const auto wayId = liveWayFromBody(call, u"way_id"_s, &refused);
    if (!wayId)
        return refused;
    const QJsonValue reason = call.body.value(u"type"_s);
    // Anything that is not a number becomes -1 and is refused. The value is kept as a double until
    // it is known to be whole and in range, so 2.5 is refused rather than cut to 2, and the cast
    // to int below is exact.
    const double value = reason.toDouble(-1);
    if (!reason.isDouble() || value != std::trunc(value) || value < 0 || value >= kReasons)
        return Reply::failure(400, u"data_not_correct"_s, u"type must be a reason from 0 to 8"_s);
    const QJsonValue text = call.body.value(u"text"_s);
    // The text is optional: a missing member and an explicit null are both accepted.
    if (!(text.isString() || text.isUndefined() || text.isNull()))
        return Reply::failure(400, u"data_not_correct"_s, u"text must be a text"_s);
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two.
    if (text.toString().size() > kTextMax)
        return Reply::failure(400, u"text_too_long"_s,
                              u"the text has more than %1 characters"_s.arg(kTextMax));

    call.context.db
        .prepare(
            "INSERT INTO complaints(user_id, way_id, reason, text, created_at) VALUES(?1, ?2, ?3, ?4, ?5)")
        .with(call.viewer->id, *wayId, int(value), text.toString(), utcTimestamp())
        .run();
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"complaint_added"_s}, {u"data"_s, true}});
}

// Either the way or all of its author's ways; with both asked for, the author's (which holds the
// way). The viewer's own ways cannot be hidden from the viewer.
Reply hide(ApiCall &call) {
    Reply refused;
    const auto wayId = liveWayFromBody(call, u"way_id"_s, &refused);
    if (!wayId)
        return refused;
    const QJsonValue way = call.body.value(u"bWay"_s);
    const QJsonValue user = call.body.value(u"bUser"_s);
    // Each flag may be missing, which toBool reads as false, but an explicit null or a number is
    // refused. At least one must be true.
    if ((!way.isBool() && !way.isUndefined()) || (!user.isBool() && !user.isUndefined()) ||
        (!way.toBool() && !user.toBool()))
        return Reply::failure(400, u"data_not_correct"_s, u"bWay or bUser must be true"_s);
    Database &db = call.context.db;
    const std::int64_t author = *WayRecords(db, call.context.media).authorOf(*wayId);
    if (author == call.viewer->id)
        return Reply::failure(400, u"own_way"_s, u"your own ways stay shown to you"_s);

    if (user.toBool()) {
        // OR IGNORE skips a row that would break a uniqueness rule, so a repeated request is
        // answered as a success instead of failing.
        db.prepare("INSERT OR IGNORE INTO hidden_authors(user_id, author_id, hidden_at) VALUES(?1, ?2, ?3)")
            .with(call.viewer->id, author, utcTimestamp())
            .run();
        return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"bUser"_s}, {u"data"_s, true}});
    }
    db.prepare("INSERT OR IGNORE INTO hidden_ways(user_id, way_id, hidden_at) VALUES(?1, ?2, ?3)")
        .with(call.viewer->id, *wayId, utcTimestamp())
        .run();
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"bWay"_s}, {u"data"_s, true}});
}

} // namespace

void registerModeration(Router &router) {
    // Both handlers use call.viewer without testing it, so they depend on an access level that
    // refuses requests without a viewer.
    router.api("POST", "/complaint/add", Access::Required, addComplaint);
    router.api("POST", "/way/hidden", Access::Required, hide);
}
