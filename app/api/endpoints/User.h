#pragma once
// The account endpoints the sign-in and registration machines send to (see Ways.h).

#include "api/ApiEvent.h"

#include <QJsonObject>

namespace Endpoints::User {

// POST /user/login {username, password}
QString loginPath();
QJsonObject loginBody(const ApiLoginEvent &event);
QStringList loginKeyOrder();
// POST /user/register {username, password, password1, email, name, country}
QString registerPath();
QJsonObject registerBody(const ApiRegisterEvent &event);
QStringList registerKeyOrder();

// GET /user/my?id=-1: the signed-in user's name for the profile menu. -> MyAccount
ApiGetEvent my();
// GET /user/profile?id=ID&page=N&type=T: a user's channel ("-1": the signed-in user);
// type -1 all, 0 preview, 1 on sale. With a page -> ProfileModel; without one: the settings
// screen's sign-in check, which reads nothing.
ApiGetEvent profile(const QString &userId);
ApiGetEvent channelPage(const QString &userId, int page, int type);
// GET /user/change: the own profile's editable texts. -> ChangeProfilePageModel
ApiGetEvent changeProfile();
// POST /user/change {site, phone, about, email}, in this order
ApiPostEvent saveProfile(const QString &site, const QString &phone, const QString &about,
                         const QString &email);
// POST /user/logout {}
ApiPostEvent logout();
// POST /user/delete {data: true}
ApiPostEvent deleteAccount();

// ---- verification by code and password recovery ----
// The code, the password and the one-time token are marked secret in these events. The
// bodies keep the order of their keys as written here; the recovery works signed out and
// sends no stored token.

// GET /user/verify?type=...&lang=...: the server sends a code to the contact; answers {email}.
ApiGetEvent sendVerifyCode(const QString &type, const QString &lang);
// POST /user/verify {code, type: "Email"}: the server checks the code.
ApiPostEvent checkVerifyCode(const QString &code);
// POST /user/forgot_email {mail, lang}: the server sends a recovery code; answers {email}.
ApiPostEvent sendForgotCode(const QString &mail, const QString &lang);
// POST /user/forgot_verify {code, type: "Forgot", mail}: answers {data: the one-time token}.
ApiPostEvent checkForgotCode(const QString &code, const QString &mail);
// POST /user/forgot_change {token, pass, rep}: answers {data: true} when the password changed.
ApiPostEvent changeForgottenPassword(const QString &token, const QString &pass, const QString &rep);

} // namespace Endpoints::User
