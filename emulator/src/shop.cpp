// The cart.
#include "database.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// COUNT(*) without grouping gives exactly one row, even for an empty cart, so the result of next()
// needs no check.
std::int64_t cartCount(Database &db, std::int64_t userId) {
    auto count = db.prepare("SELECT COUNT(*) FROM cart_items WHERE user_id = ?1");
    count.with(userId);
    count.next();
    return count.integer(0);
}

// Both cart calls answer in this one shape, refusals of a sale included, so the client can refresh
// its cart counter from any of them. The count goes out as a double because JSON numbers are
// doubles; whole numbers stay exact up to 2^53.
Reply cartAnswer(int status, const QString &info, bool added, std::int64_t count) {
    return {
        status,
        QJsonObject{{u"log"_s, u""_s}, {u"info"_s, info}, {u"bAdded"_s, added}, {u"count"_s, double(count)}}};
}

// Checks run from the request to the buyer: the body must name a live way, the way must be for
// sale, and the viewer must not own it yet. The first check that fails decides the answer, and
// nothing is written before all have passed.
Reply addItem(ApiCall &call) {
    Reply refused;
    const auto wayId = liveWayFromBody(call, u"lorvan_id"_s, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    const std::int64_t userId = call.viewer->id;

    // Only payment_status 1 counts as for sale. A NULL column reads as 0 and is therefore refused
    // as well.
    auto sale = db.prepare("SELECT payment_status FROM ways WHERE id = ?1");
    sale.with(*wayId);
    sale.next();
    if (sale.integer(0) != 1)
        return cartAnswer(400, u"not_for_sale"_s, false, cartCount(db, userId));
    if (WayRecords(db, call.context.media).purchased(*wayId, call.viewer))
        return cartAnswer(400, u"already_purchased"_s, false, cartCount(db, userId));

    // OR IGNORE skips a row that would break a uniqueness constraint instead of raising SqlError.
    // The answer is "added" in that case too, and the count is read after the insert, so it shows
    // what the cart really holds.
    db.prepare("INSERT OR IGNORE INTO cart_items(user_id, way_id, added_at) VALUES(?1, ?2, ?3)")
        .with(userId, *wayId, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    return cartAnswer(200, u"added"_s, true, cartCount(db, userId));
}

// Deleting a way that is not in the cart matches no rows and still answers "removed", so the call
// can be repeated. Sale status is not checked here: an item that has gone off sale can still be
// taken out. The user id in the condition keeps other users' carts untouched.
Reply removeItem(ApiCall &call) {
    Reply refused;
    const auto wayId = liveWayFromBody(call, u"lorvan_id"_s, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    db.prepare("DELETE FROM cart_items WHERE user_id = ?1 AND way_id = ?2")
        .with(call.viewer->id, *wayId)
        .run();
    return cartAnswer(200, u"removed"_s, false, cartCount(db, call.viewer->id));
}

} // namespace

// Both handlers read call.viewer->id without a null check, so they depend on Access::Required.
void registerShop(Router &router) {
    router.api("POST", "/shop/cart/add/", Access::Required, addItem);
    router.api("POST", "/shop/cart/remove/", Access::Required, removeItem);
}
