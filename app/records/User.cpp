#include "User.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<User, RecordError> User::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    User user;
    user.m_id = r.text("id"_L1);
    user.m_name = r.text("name"_L1);
    // Checked for shape only; the page does not show them.
    r.optionalText("phone"_L1);
    r.optionalText("birthday"_L1);
    return r.finish(std::move(user));
}
