#include "OrderUser.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<OrderUser, RecordError> OrderUser::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OrderUser user;
    user.m_name = r.text("name"_L1);
    user.m_country = r.text("country"_L1);
    return r.finish(std::move(user));
}
