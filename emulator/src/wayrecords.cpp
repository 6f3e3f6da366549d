/*
 * Reads single ways from the database and writes them as JSON, either as a short tile or as the
 * full record, and answers the questions that decide who may see a way. Nearly all methods take
 * the numeric way id, so a caller that holds a uuid turns it into an id first. The two record
 * writers do not check deletion or publication themselves; that is left to the caller, as the body
 * helper at the end does before it hands out an id. Absent values mostly leave their key out of
 * the record instead of writing null.
 */
#include "wayrecords.h"

#include "apicall.h"

#include "database.h"
#include "mediafiles.h"

#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Tag kinds that the records also carry under keys of their own.
constexpr int kContentType = 0;
constexpr int kFramerate = 5;
constexpr int kHeight = 7;
constexpr int kResolution = 8;

// The order by position matters beyond display: insertTagOfKind takes the first tag of a kind, so
// position decides which one wins.
QJsonArray loadTags(Database &db, std::int64_t wayId) {
    auto rows = db.prepare("SELECT kind, name FROM way_tags WHERE way_id = ?1 ORDER BY position");
    rows.with(wayId);
    QJsonArray tags;
    while (rows.next())
        tags.append(WayRecords::tag(int(rows.integer(0)), rows.text(1)));
    return tags;
}

// Copies the whole tag object, not just its name, under the key. With no tag of that kind the key
// stays out of the record.
void insertTagOfKind(QJsonObject &record, const QString &key, const QJsonArray &tags, int kind) {
    for (const auto &tag : tags) {
        if (tag.toObject().value(u"type"_s).toInt() == kind) {
            record.insert(key, tag);
            return;
        }
    }
}

// Only a missing value drops the key; a text that is present but empty is still written.
void insertText(QJsonObject &record, const QString &key, const std::optional<QString> &value) {
    if (value)
        record.insert(key, *value);
}

// Gives the fewest digits that read back as the same double. The default precision of six digits
// would turn 37.617635 into 37.6176 and shift the place by metres.
QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QJsonObject WayRecords::tag(int kind, const QString &name) {
    return QJsonObject{{u"name"_s, name}, {u"type"_s, kind}};
}

std::optional<std::int64_t> WayRecords::idOf(const QString &uuid) {
    auto row = m_db.prepare("SELECT id FROM ways WHERE uuid = ?1");
    row.with(uuid);
    if (!row.next())
        return std::nullopt;
    return row.integer(0);
}

std::optional<std::int64_t> WayRecords::authorOf(std::int64_t wayId) {
    auto row = m_db.prepare("SELECT user_id FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next())
        return std::nullopt;
    return row.integer(0);
}

// An unknown id also gives false, so callers need to know that the way exists before they rely on
// the answer.
bool WayRecords::authorDeleted(std::int64_t wayId) {
    auto row = m_db.prepare(
        "SELECT 1 FROM ways w JOIN users u ON u.id = w.user_id WHERE w.id = ?1 AND u.deleted_at IS NOT NULL");
    row.with(wayId);
    return row.next();
}

// A guest has bought nothing, so no query is made.
bool WayRecords::purchased(std::int64_t wayId, const std::optional<UserRecord> &viewer) {
    if (!viewer)
        return false;
    auto row = m_db.prepare("SELECT 1 FROM purchases WHERE user_id = ?1 AND way_id = ?2");
    row.with(viewer->id, wayId);
    return row.next();
}

// True when the way is unpublished and the viewer is not its author. IS NOT compares NULL as a
// value: for a guest ?2 is NULL and the test holds for every way with an author, whereas <> would
// yield NULL and let the guest through. An unknown id gives false.
bool WayRecords::unpublishedFor(std::int64_t wayId, const std::optional<UserRecord> &viewer) {
    auto row = m_db.prepare("SELECT 1 FROM ways WHERE id = ?1 AND published = 0 AND user_id IS NOT ?2");
    row.with(wayId, viewer ? std::optional(viewer->id) : std::nullopt);
    return row.next();
}

QJsonObject WayRecords::poster500(const QString &poster500, const QString &poster32) const {
    return QJsonObject{{u"poster_500"_s, m_media.url(poster500)}, {u"poster_32"_s, m_media.url(poster32)}};
}

// An unknown id gives an empty object instead of a failure.
QJsonObject WayRecords::tile(std::int64_t wayId, const std::optional<UserRecord> &viewer) {
    auto row = m_db.prepare("SELECT uuid, street, duration, payment_status, poster_500, poster_32 "
                            "FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next())
        return {};

    QJsonObject record;
    record.insert(u"uuid"_s, row.text(0));
    // A tile carries "-" for a missing street, while the full record leaves the key out.
    record.insert(u"street"_s, row.optionalText(1).value_or(u"-"_s));
    insertText(record, u"time"_s, row.optionalText(2));
    record.insert(u"paymentStatus"_s, int(row.integer(3)));
    // The poster object is written only when both sizes are there.
    if (!row.isNull(4) && !row.isNull(5))
        record.insert(u"poster"_s, poster500(row.text(4), row.text(5)));

    const QJsonArray tags = loadTags(m_db, wayId);
    insertTagOfKind(record, u"typeContent"_s, tags, kContentType);
    insertTagOfKind(record, u"framerate"_s, tags, kFramerate);
    insertTagOfKind(record, u"height"_s, tags, kHeight);
    insertTagOfKind(record, u"resolution"_s, tags, kResolution);
    record.insert(u"is_purchased"_s, purchased(wayId, viewer));
    return record;
}

// Returns nothing when the id has no way with an author row. The viewer affects only is_purchased
// and the parts kept for the author.
std::optional<QJsonObject> WayRecords::full(std::int64_t wayId, const std::optional<UserRecord> &viewer) {
    auto row =
        m_db.prepare("SELECT w.uuid, w.date_record, w.geo_lng, w.geo_lat, w.street, w.duration, w.task, "
                     "w.extra, w.comment, w.price_rub, w.price_usd, w.payment_status, "
                     "u.id, u.uuid, u.name FROM ways w JOIN users u ON u.id = w.user_id WHERE w.id = ?1");
    row.with(wayId);
    if (!row.next())
        return std::nullopt;

    // The viewer is tested before the id is read, so a guest counts as not the author.
    const bool byAuthor = viewer && viewer->id == row.integer(12);
    QJsonObject record;
    record.insert(u"uuid"_s, row.text(0));
    insertText(record, u"date_record"_s, row.optionalText(1));
    // The place text is longitude first, as the platform writes it.
    if (!row.isNull(2) && !row.isNull(3))
        record.insert(u"geo"_s, u"POINT (%1 %2)"_s.arg(number(row.real(2)), number(row.real(3))));
    insertText(record, u"street"_s, row.optionalText(4));
    insertText(record, u"time"_s, row.optionalText(5));
    insertText(record, u"task"_s, row.optionalText(6));
    insertText(record, u"extra"_s, row.optionalText(7));
    if (byAuthor)
        insertText(record, u"comment"_s, row.optionalText(8));
    insertText(record, u"price_rub"_s, row.optionalText(9));
    insertText(record, u"price_usd"_s, row.optionalText(10));
    record.insert(u"paymentStatus"_s, int(row.integer(11)));
    // The author's id goes out as the uuid from column 13; the numeric id in column 12 serves only
    // the comparison above.
    record.insert(u"user"_s, QJsonObject{{u"id"_s, row.text(13)}, {u"name"_s, row.text(14)}});
    record.insert(u"is_purchased"_s, purchased(wayId, viewer));

    const QJsonArray tags = loadTags(m_db, wayId);
    // The full list holds every tag; the keys below repeat the first of their kind. Resolution
    // gets no key of its own here, unlike in the tile.
    record.insert(u"tags"_s, tags);
    insertTagOfKind(record, u"typeContent"_s, tags, kContentType);
    insertTagOfKind(record, u"framerate"_s, tags, kFramerate);
    insertTagOfKind(record, u"height"_s, tags, kHeight);

    auto preview = m_db.prepare("SELECT uuid, user_id, file, size, format, dt, local_link "
                                "FROM previews WHERE way_id = ?1");
    preview.with(wayId);
    // Only the first preview row is used, and without one the key is absent. Integers go out as
    // double, which is exact up to 2^53.
    if (preview.next()) {
        QJsonObject object{
            {u"uuid"_s, preview.text(0)},
            {u"user"_s, double(preview.integer(1))},
            {u"size"_s, double(preview.integer(3))},
            {u"format"_s, preview.text(4)},
            {u"dt"_s, preview.text(5)},
            {u"local_link"_s, preview.text(6)},
        };
        if (!preview.isNull(2))
            object.insert(u"file"_s, m_media.url(preview.text(2)));
        record.insert(u"preview"_s, object);
    }

    // The author gets the raw key even when the list is empty; for others it is absent. A raw
    // entry without a file carries an explicit null, where the preview drops the key.
    if (byAuthor) {
        auto raws = m_db.prepare("SELECT uuid, file, info, size, local_link FROM raw_files "
                                 "WHERE way_id = ?1 ORDER BY id");
        raws.with(wayId);
        QJsonArray list;
        while (raws.next()) {
            QJsonObject raw{
                {u"uuid"_s, raws.text(0)},
                {u"file"_s, raws.isNull(1) ? QJsonValue() : QJsonValue(m_media.url(raws.text(1)))},
                {u"size"_s, double(raws.integer(3))},
            };
            insertText(raw, u"info"_s, raws.optionalText(2));
            insertText(raw, u"local_link"_s, raws.optionalText(4));
            list.append(raw);
        }
        record.insert(u"raw"_s, list);
    }
    return record;
}

// The caller must check the result before using it, since *refused is written only on failure.
std::optional<std::int64_t> liveWayFromBody(ApiCall &call, const QString &key, Reply *refused) {
    const auto uuid = field::text(call.body, key);
    if (!uuid) {
        *refused =
            Reply::failure(400, QStringLiteral("data_not_correct"), key + QStringLiteral(" must be a text"));
        return std::nullopt;
    }
    WayRecords records(call.context.db, call.context.media);
    const auto wayId = records.idOf(*uuid);
    // The id is tested first because the other checks dereference it. Having bought the way does
    // not help here: a deleted author's way is refused to buyers too, though wayPage still shows
    // it to them.
    if (!wayId || records.authorDeleted(*wayId) || records.unpublishedFor(*wayId, call.viewer)) {
        *refused = Reply::failure(404, QStringLiteral("not_found"), QStringLiteral("no way with this id"));
        return std::nullopt;
    }
    return wayId;
}
