#pragma once
// The registration machine: posts the new account to /user/register and, on
// success, stores the token the server issued before it publishes
// ApiRegisterSuccessfulState. A refusal names its reason in member "data",
// which becomes the text for that server error kind. Sends no token of its own.

#include "ApiBloc.h"
#include "ApiEvent.h"

#include <QCoro/QCoroTask>

class ApiRegBloc : public ApiBloc {
    Q_OBJECT
public:
    explicit ApiRegBloc(QObject *parent = nullptr);

    void add(const ApiRegisterEvent &event);

private:
    QCoro::Task<> handle(ApiRegisterEvent event);
};
