#include "User.h"

namespace Endpoints::User {

QString loginPath() {
    return QStringLiteral("/user/login");
}

QJsonObject loginBody(const ApiLoginEvent &event) {
    return {{QStringLiteral("username"), event.username}, {QStringLiteral("password"), event.password}};
}

QString registerPath() {
    return QStringLiteral("/user/register");
}

QJsonObject registerBody(const ApiRegisterEvent &event) {
    return {
        {QStringLiteral("username"), event.username},   {QStringLiteral("password"), event.password},
        {QStringLiteral("password1"), event.password1}, {QStringLiteral("email"), event.email},
        {QStringLiteral("name"), event.name},           {QStringLiteral("country"), event.country},
    };
}

} // namespace Endpoints::User
