#pragma once
// The route table, in the router's order, and the rules redirect.

#include "Router.h"

QList<Route> appRoutes();
// Sends every location but "/rules" itself to "/rules" until the rules are accepted.
QCoro::Task<std::optional<QString>> rulesRedirect(const Location &location);

// Locations of routes with a parameter, the parameter percent-encoded, so that screens
// never spell a route's path.
namespace Locations {
QString wayPage(const QString &wayId);          // /way/get?id=...
QString profile(const QString &userId);         // /user/profile?id=...
QString project(const QString &projectId);      // /project/get?project_id=...&page=1
QString projectShare(const QString &projectId); // /project/get?project_id=... (a shared link)
QString verify();                               // /user/verify
QString home();                                 // /
QString index();                                // /index
QString login();                                // /user/login
QString registration();                         // /register
QString placePicker();                          // /map/pick
QString information();                          // /info
} // namespace Locations
