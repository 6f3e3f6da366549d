#include "DriveModel.h"

#include "JsonReader.h"
#include "RecordingDate.h"

using namespace Qt::StringLiterals;

Result<DriveModel, RecordError> DriveModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    DriveModel way;
    // A date that does not parse leaves the date empty but keeps the record.
    if (const std::optional<QString> date = r.optionalText("date_record"_L1))
        way.m_dateRecord = recordingDateText(*date);
    r.text("uuid"_L1); // the page already has it from its route
    way.m_user = r.record<User>("user"_L1);
    way.m_preview = r.optionalRecord<Preview>("preview"_L1);
    way.m_raw = r.optionalRecords<RawData>("raw"_L1);
    way.m_typeContent = r.optionalRecord<Tag>("typeContent"_L1);
    way.m_geo = r.optionalText("geo"_L1);
    way.m_street = r.textOr("street"_L1, QStringLiteral("-"));
    // Frame rate and height come again among the tags; these copies are only checked.
    r.optionalRecord<Tag>("framerate"_L1);
    r.optionalRecord<Tag>("height"_L1);
    way.m_time = r.textOr("time"_L1, QStringLiteral("-- --"));
    way.m_tags = r.records<Tag>("tags"_L1);
    way.m_task = r.optionalText("task"_L1);
    way.m_extra = r.optionalText("extra"_L1);
    way.m_comment = r.optionalText("comment"_L1);
    way.m_priceRub = r.optionalText("price_rub"_L1);
    way.m_priceUsd = r.optionalText("price_usd"_L1);
    way.m_paymentStatus = r.integerOr("paymentStatus"_L1, 0);
    way.m_isPurchased = r.booleanOr("is_purchased"_L1, false);
    return r.finish(std::move(way));
}
