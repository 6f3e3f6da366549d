#include "waylisting.h"

#include "database.h"
#include "wayrecords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Fixed SQL; every value is bound: ?1 type, ?2 author or NULL.
constexpr const char *kFilter =
    " FROM ways w JOIN users u ON u.id = w.user_id WHERE u.deleted_at IS NULL"
    " AND (?1 = -1 OR (?1 = 1 AND w.payment_status = 1) OR (?1 = 0 AND w.payment_status <> 1))"
    " AND (?2 IS NULL OR w.user_id = ?2)";

std::optional<int> integerQuery(const ApiCall &call, const char *key, int fallback) {
    if (!call.hasQuery(key))
        return fallback;
    bool ok = false;
    const int value = call.query(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<Reply> WayListing::readPaging(const ApiCall &call, int *page, int *type) {
    const auto pageValue = integerQuery(call, "page", 1);
    const auto typeValue = integerQuery(call, "type", -1);
    if (!pageValue || *pageValue < 1)
        return Reply::failure(400, u"data_not_correct"_s, u"page must be a positive integer"_s);
    if (!typeValue || *typeValue < -1 || *typeValue > 1)
        return Reply::failure(400, u"data_not_correct"_s, u"type must be -1, 0 or 1"_s);
    *page = *pageValue;
    *type = *typeValue;
    return std::nullopt;
}

WayPage WayListing::page(const WayFilter &filter, const std::optional<UserRecord> &viewer, int page) {
    const QByteArray countSql = QByteArray("SELECT COUNT(*)") + kFilter;
    auto count = m_db.prepare(countSql.constData());
    count.with(filter.type, filter.authorId);
    count.next();
    const std::int64_t total = count.integer(0);

    WayPage result;
    result.pages = std::max<std::int64_t>(1, (total + kPageSize - 1) / kPageSize);
    const QByteArray idSql =
        QByteArray("SELECT w.id") + kFilter + " ORDER BY w.published_at DESC, w.id DESC LIMIT ?3 OFFSET ?4";
    auto ids = m_db.prepare(idSql.constData());
    ids.with(filter.type, filter.authorId, kPageSize, std::int64_t(page - 1) * kPageSize);
    WayRecords records(m_db, m_media);
    while (ids.next())
        result.tiles.append(records.tile(ids.integer(0), viewer));
    return result;
}
