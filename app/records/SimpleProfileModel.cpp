#include "SimpleProfileModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<SimpleProfileModel, RecordError> SimpleProfileModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    SimpleProfileModel profile;
    // `id` may come in any JSON type; a text or a whole number tells whose profile it is.
    const QJsonValue id = r.optionalAny("id"_L1);
    if (id.isString())
        profile.m_id = id.toString();
    else if (id.isDouble() && id.toDouble() == double(qint64(id.toDouble())))
        profile.m_id = QString::number(qint64(id.toDouble()));
    r.optionalText("name"_L1);
    profile.m_country = r.textOr("country"_L1, QStringLiteral("OT"));
    return r.finish(std::move(profile));
}
