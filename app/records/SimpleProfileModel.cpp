#include "SimpleProfileModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<SimpleProfileModel, RecordError> SimpleProfileModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    SimpleProfileModel profile;
    // `id` may come in any JSON type and nothing uses it.
    r.optionalText("name"_L1);
    profile.m_country = r.textOr("country"_L1, QStringLiteral("OT"));
    return r.finish(std::move(profile));
}
