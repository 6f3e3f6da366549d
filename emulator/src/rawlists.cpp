// The author's raw files that still wait for their content: all of them, and one way at a time for
// the client's run through all ways.
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct WaitingWay {
    std::int64_t id = 0;
    std::optional<std::int64_t> offer;
};

// Newest first, like the author's channel.
std::vector<WaitingWay> waitingWays(Database &db, std::int64_t userId) {
    auto rows = db.prepare("SELECT w.id, w.raw_offer FROM ways w WHERE w.user_id = ?1 AND EXISTS "
                           "(SELECT 1 FROM raw_files r WHERE r.way_id = w.id AND r.file IS NULL) "
                           "ORDER BY w.published_at DESC, w.id DESC");
    rows.with(userId);
    std::vector<WaitingWay> ways;
    while (rows.next())
        ways.push_back({rows.integer(0), rows.isNull(1) ? std::nullopt : std::optional(rows.integer(1))});
    return ways;
}

QJsonObject waitingItem(Database &db, const MediaFiles &media, std::int64_t wayId) {
    auto way = db.prepare("SELECT uuid, street, duration, poster_250, poster_32 FROM ways WHERE id = ?1");
    way.with(wayId);
    way.next();
    // A way whose poster never arrived still lists its raw files; its poster addresses stay empty.
    auto address = [&](int column) { return way.isNull(column) ? QString() : media.url(way.text(column)); };
    QJsonArray raws;
    auto rows = db.prepare("SELECT uuid, size, local_link FROM raw_files WHERE way_id = ?1 AND file IS NULL "
                           "ORDER BY position IS NULL, position, id");
    rows.with(wayId);
    while (rows.next()) {
        raws.append(QJsonObject{
            {u"uuid"_s, rows.text(0)},
            {u"file"_s, QJsonValue()},
            {u"size"_s, floatNumber(double(rows.integer(1)))},
            {u"local_link"_s, rows.optionalText(2).value_or(QString())},
        });
    }
    return QJsonObject{
        {u"uuid"_s, way.text(0)},
        {u"poster"_s, QJsonObject{{u"poster_250"_s, address(3)}, {u"poster_32"_s, address(4)}}},
        {u"street"_s, way.optionalText(1).value_or(u"-"_s)},
        {u"time"_s, way.optionalText(2).value_or(QString())},
        {u"raw"_s, raws},
    };
}

Reply rawUploadList(ApiCall &call) {
    QJsonArray items;
    for (const WaitingWay &way : waitingWays(call.context.db, call.viewer->id))
        items.append(waitingItem(call.context.db, call.context.media, way.id));
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, items}});
}

// The next way of a run through all of them. A run offers every waiting way once, so a way whose
// files cannot be sent does not come back in the same run; info counts the ways still to come.
Reply nextRawWay(ApiCall &call) {
    Database &db = call.context.db;
    const std::int64_t userId = call.viewer->id;
    const std::vector<WaitingWay> ways = waitingWays(db, userId);
    if (ways.empty())
        return Reply::ok(
            {{u"log"_s, u"nothing waits for raw files"_s}, {u"info"_s, 0}, {u"data"_s, QJsonValue()}});

    std::int64_t roundStart = 0;
    {
        auto row = db.prepare("SELECT start FROM raw_rounds WHERE user_id = ?1");
        row.with(userId);
        if (row.next())
            roundStart = row.integer(0);
    }
    std::int64_t lastOffer = 0;
    for (const WaitingWay &way : ways)
        lastOffer = std::max(lastOffer, way.offer.value_or(0));
    auto pendingWays = [&] {
        std::vector<std::int64_t> pending;
        for (const WaitingWay &way : ways) {
            if (!way.offer || *way.offer < roundStart)
                pending.push_back(way.id);
        }
        return pending;
    };
    std::vector<std::int64_t> pending = pendingWays();
    if (pending.empty()) {
        roundStart = lastOffer + 1;
        db.prepare("INSERT OR REPLACE INTO raw_rounds(user_id, start) VALUES(?1, ?2)")
            .with(userId, roundStart)
            .run();
        pending = pendingWays();
    }
    db.prepare("UPDATE ways SET raw_offer = ?2 WHERE id = ?1")
        .with(pending.front(), std::max(lastOffer, roundStart) + 1)
        .run();
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, double(pending.size() - 1)},
                      {u"data"_s, waitingItem(db, call.context.media, pending.front())}});
}

} // namespace

void registerRawLists(Router &router) {
    router.api("GET", "/way/raw-upload-list/", Access::Required, rawUploadList);
    router.api("POST", "/way/all-raw-upload/", Access::Required, nextRawWay);
}
