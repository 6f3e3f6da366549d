/*
 * Reads the editable values of a way and the answer to saving them. The JsonReader remembers its
 * own failure, while checks it cannot make go into a separate error that is passed along beside
 * it. ChangeData reports that separate error first and otherwise lets the reader finish with the
 * record or its failure.
 */
#include "ChangeModel.h"

#include "JsonReader.h"
#include "api/JsonDisplay.h"

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// An ISO 8601 date-time under a required key; anything else fails the reader's record.
QDateTime isoDateTime(JsonReader &r, QLatin1StringView key, std::optional<RecordError> &error) {
    const QString text = r.text(key);
    // Once either error is set the date is not parsed, so a later bad date cannot replace the
    // first failure. The null date returned never reaches a caller, because the record is refused.
    if (r.failed() || error)
        return {};
    // Text such as "2024-05-01T10:00:00.250" parses, with or without the milliseconds;
    // "01.05.2024" gives an invalid date and so an error that quotes the text.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        error = RecordError(RecordError::Kind::OutOfRange, QString(key), u"ISO 8601 date-time"_s, text);
    return when;
}

// Takes a value of any JSON type and turns it into display text, so a number here does not refuse
// the record.
std::optional<QString> displayed(const JsonReader &r, QLatin1StringView key) {
    const QJsonValue value = r.optionalAny(key);
    if (value.isUndefined())
        return std::nullopt;
    return jsonDisplay(value);
}

} // namespace LORVANS_UNITY_ID
} // namespace

Result<ChangeData, RecordError> ChangeData::fromJson(const QJsonObject &json) {
    using namespace LORVANS_UNITY_ID;
    JsonReader r(json);
    std::optional<RecordError> dateError; // or another check the reader has none for
    ChangeData d;
    d.m_uuid = r.text("uuid"_L1);
    // Reads whose result is dropped, here and below, only check the shape: a bad user or preview
    // still refuses the whole answer.
    r.record<User>("user"_L1);
    r.record<Preview>("preview"_L1);
    r.records<RawItem>("raw"_L1);
    d.m_typeContent = r.record<Tag>("typeContent"_L1);
    d.m_geo = r.text("geo"_L1);
    d.m_street = r.text("street"_L1);
    d.m_framerate = r.record<Tag>("framerate"_L1);
    d.m_resolution = r.record<Tag>("resolution"_L1);
    d.m_height = r.record<Tag>("height"_L1);
    r.text("time"_L1);
    d.m_dateRecord = isoDateTime(r, "date_record"_L1, dateError);
    d.m_tags = r.records<Tag>("tags"_L1);
    r.text("price_rub"_L1);
    r.text("price_usd"_L1);
    d.m_task = displayed(r, "task"_L1);
    d.m_extra = displayed(r, "extra"_L1);
    d.m_comment = displayed(r, "comment"_L1);
    const QJsonValue stars = r.optionalAny("stars"_L1);
    // Stars may be absent, but if present must be a number. The first two tests keep an earlier
    // error in place.
    if (!r.failed() && !dateError && !stars.isUndefined() && !stars.isDouble())
        dateError =
            RecordError(RecordError::Kind::WrongType, u"stars"_s, u"number"_s, JsonReader::typeName(stars));
    isoDateTime(r, "dt"_L1, dateError);
    // Set only while the reader had not failed, so it is the first bad key.
    if (dateError)
        return Unexpected(*dateError);
    return r.finish(std::move(d));
}

Result<ChangeModel, RecordError> ChangeModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ChangeModel model;
    r.text("log"_L1);
    model.m_data = r.record<ChangeData>("data"_L1);
    return r.finish(std::move(model));
}

Result<ChangeSaveAnswer, RecordError> ChangeSaveAnswer::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ChangeSaveAnswer answer;
    // Whatever else comes under data (a text "True", a number) is no confirmation.
    answer.m_saved = r.any("data"_L1) == QJsonValue(true);
    answer.m_info = r.optionalText("info"_L1);
    // An empty text counts as no info, so callers need only test whether it is present.
    if (answer.m_info && answer.m_info->isEmpty())
        answer.m_info.reset();
    return r.finish(std::move(answer));
}
