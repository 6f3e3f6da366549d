#pragma once
// The route table, in the router's order, and the rules redirect.

#include "Router.h"

QList<Route> appRoutes();
// Sends every location but "/rules" itself to "/rules" until the rules are accepted.
QCoro::Task<std::optional<QString>> rulesRedirect(const Location &location);
