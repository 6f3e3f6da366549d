// A new way: the formats the upload form offers, and creating the way from the form; and changing
// a way's description afterwards, by its author, with the same checks.
//
// A new way belongs to its author and stays out of every list (and the way page is the author's
// alone) until its preview and poster are in (uploads.cpp). A refused form is answered 200 with
// data false and the reason in info: that is how the client learns the way was not created and
// shows the reason; it answers with the format lists like the GET, because the client reads both
// into one record.
#include "crypto.h"
#include "database.h"
#include "modules.h"
#include "router.h"
#include "wayrecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxDrafts = 100;
constexpr int kMaxTagsPerKey = 20;
constexpr qsizetype kMaxTag = 100;
constexpr qsizetype kMaxStreet = 500;
constexpr qsizetype kMaxText = 2000;
constexpr qsizetype kMaxLocalLinkText = 4096;

QJsonArray formatList(std::initializer_list<const char *> items) {
    QJsonArray array;
    for (const char *item : items)
        array.append(QString::fromLatin1(item));
    return array;
}

// Lower case only: the client compares extensions exactly, so MP4 is not mp4.
const QJsonArray &imageFormats() {
    static const QJsonArray formats = formatList({"jpg", "jpeg", "png", "webp"});
    return formats;
}

const QJsonArray &videoFormats() {
    static const QJsonArray formats = formatList({"mp4", "mov", "m4v", "avi", "mkv", "webm", "mts"});
    return formats;
}

// The pickers also take the files that only ever come as raw files: 360 cameras' own formats, tracks.
const QJsonArray &allFormats() {
    static const QJsonArray formats = [] {
        QJsonArray all = imageFormats();
        for (const auto &format : videoFormats())
            all.append(format);
        for (const auto &format : formatList({"insv", "insp", "360", "lrv", "gpx"}))
            all.append(format);
        return all;
    }();
    return formats;
}

QJsonObject withFormats(QJsonObject answer) {
    answer.insert(u"img_formats"_s, imageFormats());
    answer.insert(u"video_formats"_s, videoFormats());
    answer.insert(u"all_formats"_s, allFormats());
    return answer;
}

Reply wayFormats(ApiCall &) {
    return Reply::ok(withFormats({{u"log"_s, u""_s}, {u"info"_s, u"formats"_s}, {u"data"_s, u""_s}}));
}

Reply notCreated(const char *info, const QString &log) {
    return Reply::ok(
        withFormats({{u"log"_s, log}, {u"info"_s, QString::fromLatin1(info)}, {u"data"_s, false}}));
}

bool hasControlCharacter(const QString &text, bool linesAllowed) {
    return std::any_of(text.begin(), text.end(), [linesAllowed](QChar c) {
        if (linesAllowed && (c == u'\n' || c == u'\r' || c == u'\t'))
            return false;
        return c.category() == QChar::Other_Control;
    });
}

// The fixed vocabularies the form offers without own texts, in both interface languages.
const QSet<QString> &contentTypes() {
    static const QSet<QString> types{
        u"Image"_s,          u"Image Cube 360"_s,   u"Image Sphere 360"_s, u"Video"_s,   u"Group Videos"_s,
        u"Video Cube 360"_s, u"Video Sphere 360"_s, u"AI Image"_s,         u"AI Video"_s};
    return types;
}

const QSet<QString> &timesOfDay() {
    static const QSet<QString> words{u"Morning"_s, u"Day"_s,  u"Evening"_s, u"Mode"_s,  u"Night"_s,
                                     u"Утро"_s,    u"День"_s, u"Вечер"_s,   u"Режим"_s, u"Ночь"_s};
    return words;
}

const QSet<QString> &seasons() {
    static const QSet<QString> words{u"Winter"_s, u"Spring"_s, u"Summer"_s, u"Autumn"_s,
                                     u"Зима"_s,   u"Весна"_s,  u"Лето"_s,   u"Осень"_s};
    return words;
}

struct TagKey {
    const char *key;
    int kind;
};

// In the order the way page lists them.
const TagKey kTagKeys[] = {
    {"type", 0},   {"timeOfDay", 1}, {"weather", 2}, {"place", 3},
    {"season", 4}, {"fps", 5},       {"height", 7},  {"resolution", 8},
};

// Null: the author may add texts of their own.
const QSet<QString> *vocabularyOf(int kind) {
    switch (kind) {
    case 0:
        return &contentTypes();
    case 1:
        return &timesOfDay();
    case 4:
        return &seasons();
    default:
        return nullptr;
    }
}

// The tags of one key, outer blanks trimmed and repeats dropped; nothing when the list is wrong.
std::optional<QStringList> tagList(const QJsonValue &value, int kind) {
    if (!value.isArray() || value.toArray().size() > kMaxTagsPerKey)
        return std::nullopt;
    QStringList tags;
    for (const auto &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        const QString tag = item.toString().trimmed();
        if (tag.isEmpty() || tag.size() > kMaxTag || hasControlCharacter(tag, false))
            return std::nullopt;
        if (const QSet<QString> *words = vocabularyOf(kind); words && !words->contains(tag))
            return std::nullopt;
        if (!tags.contains(tag))
            tags << tag;
    }
    return tags;
}

// A free text that may be absent; false when it is there but not a text or too long.
bool optionalFreeText(const QJsonValue &value, std::optional<QString> *out) {
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isString() || value.toString().size() > kMaxText ||
        hasControlCharacter(value.toString(), true))
        return false;
    const QString text = value.toString().trimmed();
    if (!text.isEmpty())
        *out = text;
    return true;
}

// "longitude latitude", as the form writes the place.
bool readPoint(const QJsonValue &value, std::optional<double> *lng, std::optional<double> *lat) {
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    const QStringList parts = value.toString().split(u' ');
    if (parts.size() != 2)
        return false;
    bool okLng = false;
    bool okLat = false;
    const double x = parts[0].toDouble(&okLng);
    const double y = parts[1].toDouble(&okLat);
    if (!okLng || !okLat || !std::isfinite(x) || !std::isfinite(y) || x < -180 || x > 180 || y < -90 ||
        y > 90)
        return false;
    *lng = x;
    *lat = y;
    return true;
}

// The recording time as the form writes it: local time without a zone. It is kept as written,
// so the way page shows the hour the author chose.
std::optional<QDateTime> readRecorded(const QJsonValue &value) {
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"_s);
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    // Read as a wall-clock time: a local reading would move hours that a clock change skips.
    const QString text = value.toString();
    const QDate date = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    const QTime time = QTime::fromString(text.mid(11), u"HH:mm:ss.zzz"_s);
    if (!date.isValid() || !time.isValid() || date.year() < 1900 || date.year() > 2100)
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// The description both forms send (new way and change), checked alike.
struct WayForm {
    std::vector<std::pair<int, QString>> tags;
    std::optional<double> lng;
    std::optional<double> lat;
    QString street;
    std::optional<QString> task;
    std::optional<QString> extra;
    std::optional<QString> comment;
    QDateTime recorded;
};

using Refuse = Reply (*)(const char *info, const QString &log);

// The form's description, or the refusal made with refuse. keptGeo is a place text that stands for
// "unchanged" (the change form sends back what it could not read); it leaves lng and lat unset and
// *geoKept true.
std::optional<WayForm> readWayForm(const QJsonObject &body, Refuse refuse, Reply *refused,
                                   const std::optional<QString> &keptGeo = std::nullopt,
                                   bool *geoKept = nullptr) {
    WayForm form;
    for (const TagKey &key : kTagKeys) {
        const auto list = tagList(body.value(QString::fromLatin1(key.key)), key.kind);
        if (!list) {
            *refused = refuse("tag_not_correct", QString::fromLatin1(key.key) +
                                                     u" must be a list of texts from the form's choices"_s);
            return std::nullopt;
        }
        for (const QString &name : *list)
            form.tags.emplace_back(key.kind, name);
    }
    const auto type = tagList(body.value(u"type"_s), 0);
    if (type->size() != 1) {
        *refused = refuse("type_not_correct", u"type must hold one content type"_s);
        return std::nullopt;
    }

    const QJsonValue geo = body.value(u"geo"_s);
    if (geoKept)
        *geoKept = keptGeo && geo.isString() && geo.toString() == *keptGeo;
    if (!(geoKept && *geoKept) && !readPoint(geo, &form.lng, &form.lat)) {
        *refused = refuse("geo_not_correct", u"geo must be \"longitude latitude\" or null"_s);
        return std::nullopt;
    }
    const QJsonValue street = body.value(u"street"_s);
    if (!street.isString() || street.toString().trimmed().isEmpty() ||
        street.toString().size() > kMaxStreet || hasControlCharacter(street.toString(), true)) {
        *refused = refuse("street_not_correct", u"street must be a text of at most 500 characters"_s);
        return std::nullopt;
    }
    form.street = street.toString().trimmed();

    if (!optionalFreeText(body.value(u"task"_s), &form.task) ||
        !optionalFreeText(body.value(u"extra"_s), &form.extra) ||
        !optionalFreeText(body.value(u"comment"_s), &form.comment)) {
        *refused = refuse("text_not_correct", u"task, extra and comment must be texts of at most 2000 "
                                              "characters, or null"_s);
        return std::nullopt;
    }
    return form;
}

std::optional<QDateTime> readFormDate(const QJsonObject &body, Refuse refuse, Reply *refused) {
    const auto recorded = readRecorded(body.value(u"date_record"_s));
    if (!recorded)
        *refused = refuse("date_not_correct", u"date_record must be yyyy-MM-dd HH:mm:ss.zzz"_s);
    return recorded;
}

void insertTags(Database &db, std::int64_t wayId, const std::vector<std::pair<int, QString>> &tags) {
    auto last = db.prepare("SELECT COALESCE(MAX(position) + 1, 0) FROM way_tags WHERE way_id = ?1");
    last.with(wayId);
    last.next();
    std::int64_t position = last.integer(0);
    for (const auto &[kind, name] : tags)
        db.prepare("INSERT INTO way_tags(way_id, position, kind, name) VALUES(?1, ?2, ?3, ?4)")
            .with(wayId, position++, kind, name)
            .run();
}

Reply createWay(ApiCall &call) {
    const QJsonObject &body = call.body;
    Database &db = call.context.db;

    Reply refused;
    const auto form = readWayForm(body, notCreated, &refused);
    if (!form)
        return refused;
    const QJsonValue link = body.value(u"local_link"_s);
    if (!link.isString() || link.toString().trimmed().isEmpty() ||
        link.toString().size() > kMaxLocalLinkText || hasControlCharacter(link.toString(), false))
        return notCreated("local_link_not_correct", u"local_link must be a path"_s);
    const auto recorded = readFormDate(body, notCreated, &refused);
    if (!recorded)
        return refused;

    auto drafts = db.prepare("SELECT COUNT(*) FROM ways WHERE user_id = ?1 AND published = 0");
    drafts.with(call.viewer->id);
    drafts.next();
    if (drafts.integer(0) >= kMaxDrafts)
        return notCreated("too_many_drafts", u"at most 100 ways may wait for their preview"_s);

    const QString uuid = crypto::randomUuid();
    Database::Transaction transaction(db);
    db.prepare("INSERT INTO ways(uuid, user_id, date_record, geo_lng, geo_lat, street, task, extra, comment, "
               "payment_status, published_at, published, local_link) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, 0, ?11)")
        .with(uuid, call.viewer->id, recorded->toString(Qt::ISODate), form->lng, form->lat, form->street,
              form->task, form->extra, form->comment, utcTimestamp(), link.toString())
        .run();
    insertTags(db, db.lastInsertId(), form->tags);
    transaction.commit();
    return Reply::ok(withFormats({{u"log"_s, u""_s}, {u"info"_s, u"created"_s}, {u"data"_s, uuid}}));
}

// Changing a way: its author alone; an unknown way (or one whose author is gone) is 404 as on the
// way page, another user's way 403.
std::optional<std::int64_t> ownWay(ApiCall &call, const std::optional<QString> &uuid, Reply *refused) {
    if (!uuid) {
        *refused = Reply::failure(400, u"data_not_correct"_s, u"way_uuid must be a text"_s);
        return std::nullopt;
    }
    WayRecords records(call.context.db, call.context.media);
    const auto wayId = records.idOf(*uuid);
    if (!wayId || records.authorDeleted(*wayId) || records.unpublishedFor(*wayId, call.viewer)) {
        *refused = Reply::failure(404, u"not_found"_s, u"no way with this id"_s);
        return std::nullopt;
    }
    if (records.authorOf(*wayId) != call.viewer->id) {
        *refused = Reply::failure(403, u"not_author"_s, u"only the way's author changes it"_s);
        return std::nullopt;
    }
    return wayId;
}

// The place text as the change record writes it; empty when the way has no point.
QString placeOf(Database &db, std::int64_t wayId) {
    auto row = db.prepare("SELECT geo_lng, geo_lat FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next() || row.isNull(0) || row.isNull(1))
        return {};
    const auto number = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    return u"POINT (%1 %2)"_s.arg(number(row.real(0)), number(row.real(1)));
}

QJsonObject tagOrEmpty(const QJsonObject &record, const QString &key, int kind) {
    const QJsonValue tag = record.value(key);
    return tag.isObject() ? tag.toObject() : WayRecords::tag(kind, QString());
}

QString textOr(const QJsonObject &record, const QString &key, const QString &fallback = {}) {
    const QJsonValue value = record.value(key);
    return value.isString() ? value.toString() : fallback;
}

// The way's editable values in the shape of the change record: every key the client requires is
// there, a tag the way lacks as an empty name of its kind and a preview that is not in yet as an
// empty one.
Reply changeValues(ApiCall &call) {
    Reply refused;
    const auto wayId = ownWay(
        call, call.hasQuery("way_uuid") ? std::optional(call.query("way_uuid")) : std::nullopt, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    WayRecords records(db, call.context.media);
    const QJsonObject full = *records.full(*wayId, call.viewer);
    auto row = db.prepare("SELECT published_at FROM ways WHERE id = ?1");
    row.with(*wayId);
    row.next();
    const QString published = row.text(0);

    QJsonArray raws;
    for (const QJsonValue &raw : full.value(u"raw"_s).toArray()) {
        QJsonObject item = raw.toObject();
        item.remove(u"info"_s);
        if (!item.value(u"local_link"_s).isString())
            item.insert(u"local_link"_s, QString());
        raws.append(item);
    }
    QJsonArray tags = full.value(u"tags"_s).toArray();
    QJsonObject resolution = WayRecords::tag(8, QString());
    for (const QJsonValue &tag : tags)
        if (tag.toObject().value(u"type"_s).toInt() == 8) {
            resolution = tag.toObject();
            break;
        }
    QJsonObject preview = full.value(u"preview"_s).toObject();
    if (preview.isEmpty())
        preview = {{u"uuid"_s, QString()}, {u"user"_s, double(call.viewer->id)},
                   {u"size"_s, 0.0},       {u"format"_s, QString()},
                   {u"dt"_s, published},   {u"local_link"_s, QString()}};

    QJsonObject data{
        {u"uuid"_s, full.value(u"uuid"_s)},
        {u"user"_s, full.value(u"user"_s)},
        {u"preview"_s, preview},
        {u"raw"_s, raws},
        {u"typeContent"_s, tagOrEmpty(full, u"typeContent"_s, 0)},
        {u"geo"_s, placeOf(db, *wayId)},
        {u"street"_s, textOr(full, u"street"_s)},
        {u"framerate"_s, tagOrEmpty(full, u"framerate"_s, 5)},
        {u"resolution"_s, resolution},
        {u"height"_s, tagOrEmpty(full, u"height"_s, 7)},
        {u"time"_s, textOr(full, u"time"_s)},
        {u"date_record"_s, textOr(full, u"date_record"_s, published)},
        {u"tags"_s, tags},
        {u"price_rub"_s, textOr(full, u"price_rub"_s)},
        {u"price_usd"_s, textOr(full, u"price_usd"_s)},
        {u"dt"_s, published},
    };
    for (const char *key : {"task", "extra", "comment"})
        if (full.contains(QLatin1StringView(key)))
            data.insert(QLatin1StringView(key), full.value(QLatin1StringView(key)));
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, data}});
}

Reply notChanged(const char *info, const QString &log) {
    return Reply::ok({{u"log"_s, log}, {u"info"_s, QString::fromLatin1(info)}, {u"data"_s, false}});
}

// Stores the change: the same checks as a new way; a place text that is the way's own place as
// the change record wrote it (sent back unread) keeps the point.
Reply saveChange(ApiCall &call) {
    const QJsonObject &body = call.body;
    const auto uuid = field::text(body, u"uuid"_s);
    const QJsonValue named = body.value(u"way_uuid"_s);
    if (!uuid || !(named.isUndefined() || (named.isString() && named.toString() == *uuid)))
        return Reply::failure(400, u"data_not_correct"_s, u"uuid must be a text, and way_uuid the same"_s);
    Reply refused;
    const auto wayId = ownWay(call, uuid, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    bool geoKept = false;
    const QString place = placeOf(db, *wayId);
    const auto form = readWayForm(body, notChanged, &refused, place, &geoKept);
    if (!form)
        return refused;
    const auto recorded = readFormDate(body, notChanged, &refused);
    if (!recorded)
        return refused;

    Database::Transaction transaction(db);
    if (geoKept) {
        db.prepare("UPDATE ways SET date_record = ?2, street = ?3, task = ?4, extra = ?5, comment = ?6 "
                   "WHERE id = ?1")
            .with(*wayId, recorded->toString(Qt::ISODate), form->street, form->task, form->extra,
                  form->comment)
            .run();
    } else {
        db.prepare("UPDATE ways SET date_record = ?2, street = ?3, task = ?4, extra = ?5, comment = ?6, "
                   "geo_lng = ?7, geo_lat = ?8 WHERE id = ?1")
            .with(*wayId, recorded->toString(Qt::ISODate), form->street, form->task, form->extra,
                  form->comment, form->lng, form->lat)
            .run();
    }
    // Tags of kinds the form does not edit stay.
    db.prepare("DELETE FROM way_tags WHERE way_id = ?1 AND kind IN (0, 1, 2, 3, 4, 5, 7, 8)")
        .with(*wayId)
        .run();
    insertTags(db, *wayId, form->tags);
    transaction.commit();
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"changed"_s}, {u"data"_s, true}});
}

} // namespace

void registerWayAdd(Router &router) {
    router.api("GET", "/way/add", Access::Required, wayFormats);
    router.api("POST", "/way/add", Access::Required, createWay);
    router.api("GET", "/way/change", Access::Required, changeValues);
    router.api("POST", "/way/change", Access::Required, saveChange);
}
