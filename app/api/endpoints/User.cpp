/*
 * Spells the paths, bodies and key orders of the account requests. Sign-in and registration come
 * in three pieces, path, body and key order, which the caller has to put together; the other
 * requests are finished events. A QJsonObject does not remember the order its keys were added in,
 * so a separate list goes along where the order matters. Password recovery runs in three steps: a
 * code is requested for a mail address, the code is exchanged for a token, and the token goes out
 * with the new password.
 */
#include "User.h"

#include "records/ChangeProfileModel.h"
#include "records/MyAccount.h"
#include "records/ProfileModel.h"

namespace Endpoints::User {

QString loginPath() {
    return QStringLiteral("/user/login");
}

// QJsonObject sorts its keys, so by itself this body would be written with password first;
// loginKeyOrder() carries the wanted order.
QJsonObject loginBody(const ApiLoginEvent &event) {
    return {{QStringLiteral("username"), event.username}, {QStringLiteral("password"), event.password}};
}

QStringList loginKeyOrder() {
    return {QStringLiteral("username"), QStringLiteral("password")};
}

QString registerPath() {
    return QStringLiteral("/user/register");
}

// Both password and password1 are passed on as typed; they are not compared here.
QJsonObject registerBody(const ApiRegisterEvent &event) {
    return {
        {QStringLiteral("username"), event.username},   {QStringLiteral("password"), event.password},
        {QStringLiteral("password1"), event.password1}, {QStringLiteral("email"), event.email},
        {QStringLiteral("name"), event.name},           {QStringLiteral("country"), event.country},
    };
}

// Names the same six keys as registerBody(), so a key added there needs its place here too. Sorted
// by name, the body would start with country instead of username.
QStringList registerKeyOrder() {
    return {QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("password1"),
            QStringLiteral("email"),    QStringLiteral("name"),     QStringLiteral("country")};
}

ApiGetEvent my() {
    return ApiGetEvent(QStringLiteral("/user/my"), {{QStringLiteral("id"), QStringLiteral("-1")}})
        .reads<MyAccount>();
}

ApiGetEvent profile(const QString &userId) {
    return ApiGetEvent(QStringLiteral("/user/profile"), {{QStringLiteral("id"), userId}});
}

// Numbers become text like the id: channelPage("-1", 2, 1) asks for id "-1", page "2" and type
// "1", the signed-in user's ways on sale.
ApiGetEvent channelPage(const QString &userId, int page, int type) {
    // The layer percent-encodes each value, so an id from a crafted link stays one value.
    return ApiGetEvent(QStringLiteral("/user/profile"), {{QStringLiteral("id"), userId},
                                                         {QStringLiteral("page"), QString::number(page)},
                                                         {QStringLiteral("type"), QString::number(type)}})
        .reads<ProfileModel>();
}

// Shares its path with saveProfile(): the GET reads the texts, the POST writes them.
ApiGetEvent changeProfile() {
    return ApiGetEvent(QStringLiteral("/user/change")).reads<ChangeProfilePageModel>();
}

// All four texts go out on each save, so a caller changing one passes the other three as well.
// Without inOrder, about would sort to the front.
ApiPostEvent saveProfile(const QString &site, const QString &phone, const QString &about,
                         const QString &email) {
    return ApiPostEvent(QStringLiteral("/user/change"), {{QStringLiteral("site"), site},
                                                         {QStringLiteral("phone"), phone},
                                                         {QStringLiteral("about"), about},
                                                         {QStringLiteral("email"), email}})
        .inOrder({QStringLiteral("site"), QStringLiteral("phone"), QStringLiteral("about"),
                  QStringLiteral("email")});
}

ApiPostEvent logout() {
    return ApiPostEvent(QStringLiteral("/user/logout"));
}

// The body holds no user id, and unlike the recovery events this one does not call withoutToken().
ApiPostEvent deleteAccount() {
    return ApiPostEvent(QStringLiteral("/user/delete"), {{QStringLiteral("data"), true}});
}

// ---- verification by code and password recovery ----

ApiGetEvent sendVerifyCode(const QString &type, const QString &lang) {
    // Although a GET, this makes the server send a code, so it should not be repeated as if it
    // were a plain read.
    return ApiGetEvent(QStringLiteral("/user/verify"),
                       {{QStringLiteral("type"), type}, {QStringLiteral("lang"), lang}});
}

// The last argument lists the keys to keep secret: the code is one, the fixed type is not.
ApiPostEvent checkVerifyCode(const QString &code) {
    // The check names the e-mail whatever contact the page verifies: the server knows no other.
    return ApiPostEvent(QStringLiteral("/user/verify"),
                        {{QStringLiteral("code"), code}, {QStringLiteral("type"), QStringLiteral("Email")}},
                        {QStringLiteral("code")});
}

// Nothing is remembered between the recovery steps, so the caller keeps the mail and passes it
// again to checkForgotCode().
ApiPostEvent sendForgotCode(const QString &mail, const QString &lang) {
    return ApiPostEvent(QStringLiteral("/user/forgot_email"),
                        {{QStringLiteral("mail"), mail}, {QStringLiteral("lang"), lang}})
        .inOrder({QStringLiteral("mail"), QStringLiteral("lang")})
        .withoutToken();
}

// Sorted by name, mail would come before type; inOrder puts it last. The token in the answer is
// what changeForgottenPassword() takes.
ApiPostEvent checkForgotCode(const QString &code, const QString &mail) {
    return ApiPostEvent(QStringLiteral("/user/forgot_verify"),
                        {{QStringLiteral("code"), code},
                         {QStringLiteral("type"), QStringLiteral("Forgot")},
                         {QStringLiteral("mail"), mail}},
                        {QStringLiteral("code")})
        .inOrder({QStringLiteral("code"), QStringLiteral("type"), QStringLiteral("mail")})
        .withoutToken();
}

// The token here is the one-time token from the recovery and travels in the body; withoutToken()
// concerns the stored one. All three values are marked secret, and pass and rep are not compared
// here.
ApiPostEvent changeForgottenPassword(const QString &token, const QString &pass, const QString &rep) {
    return ApiPostEvent(QStringLiteral("/user/forgot_change"),
                        {{QStringLiteral("token"), token},
                         {QStringLiteral("pass"), pass},
                         {QStringLiteral("rep"), rep}},
                        {QStringLiteral("token"), QStringLiteral("pass"), QStringLiteral("rep")})
        .inOrder({QStringLiteral("token"), QStringLiteral("pass"), QStringLiteral("rep")})
        .withoutToken();
}

} // namespace Endpoints::User
