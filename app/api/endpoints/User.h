#pragma once
// The account endpoints the sign-in and registration machines send to (see Ways.h).

#include "api/ApiEvent.h"

#include <QJsonObject>

namespace Endpoints::User {

// POST /user/login {username, password}
QString loginPath();
QJsonObject loginBody(const ApiLoginEvent &event);
// POST /user/register {username, password, password1, email, name, country}
QString registerPath();
QJsonObject registerBody(const ApiRegisterEvent &event);

} // namespace Endpoints::User
