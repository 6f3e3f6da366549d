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

ApiGetEvent my() {
    return ApiGetEvent(QStringLiteral("/user/my"), {{QStringLiteral("id"), QStringLiteral("-1")}});
}

ApiGetEvent profile(const QString &userId) {
    return ApiGetEvent(QStringLiteral("/user/profile"), {{QStringLiteral("id"), userId}});
}

ApiGetEvent channelPage(const QString &userId, int page, int type) {
    // The layer percent-encodes each value, so an id from a crafted link stays one value.
    return ApiGetEvent(QStringLiteral("/user/profile"), {{QStringLiteral("id"), userId},
                                                         {QStringLiteral("page"), QString::number(page)},
                                                         {QStringLiteral("type"), QString::number(type)}});
}

ApiGetEvent changeProfile() {
    return ApiGetEvent(QStringLiteral("/user/change"));
}

ApiPostEvent saveProfile(const QString &site, const QString &phone, const QString &about,
                         const QString &email) {
    return ApiPostEvent(QStringLiteral("/user/change"), {{QStringLiteral("site"), site},
                                                         {QStringLiteral("phone"), phone},
                                                         {QStringLiteral("about"), about},
                                                         {QStringLiteral("email"), email}});
}

ApiPostEvent logout() {
    return ApiPostEvent(QStringLiteral("/user/logout"));
}

ApiPostEvent deleteAccount() {
    return ApiPostEvent(QStringLiteral("/user/delete"), {{QStringLiteral("data"), true}});
}

} // namespace Endpoints::User
