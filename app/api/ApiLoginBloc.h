#pragma once
// The sign-in machine: posts user name and password to /user/login and, on
// success, replaces the stored token with the one the server issued before it
// publishes ApiLoginSuccessfulState. Sends no token of its own.

#include "ApiBloc.h"
#include "ApiEvent.h"

#include <QCoro/QCoroTask>

class ApiLoginBloc : public ApiBloc {
    Q_OBJECT
public:
    explicit ApiLoginBloc(QObject *parent = nullptr);

    void add(const ApiLoginEvent &event);

private:
    QCoro::Task<> handle(ApiLoginEvent event);
};
