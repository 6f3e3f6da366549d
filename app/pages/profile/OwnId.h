#pragma once
// The signed-in account's id (GET /user/my), for sharing the own channel under its real
// id: "-1" means "me" only to the one signed in.

#include "common/Notice.h"
#include "common/Result.h"

#include <QCoro/QCoroTask>
#include <QString>

// The id, or the notice that tells why there is none. Touches no screen: the caller
// shows the notice while it still stands.
QCoro::Task<Result<QString, Notice>> askOwnId();
