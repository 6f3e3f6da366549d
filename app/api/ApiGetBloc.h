#pragma once
// The request machine for GETs with query parameters: ApiAwaitState, then
// ApiSuccessfulState (a list answer is wrapped as {"info": "not_server",
// "data": [...], "log": ""}) or ApiErrorState. An answer calling the token
// invalid removes the stored token.

#include "ApiBloc.h"
#include "ApiEvent.h"

#include <QCoro/QCoroTask>

class ApiGetBloc : public ApiBloc {
    Q_OBJECT
public:
    explicit ApiGetBloc(QObject *parent = nullptr);

    void add(const ApiGetEvent &event);

private:
    QCoro::Task<> handle(ApiGetEvent event);
};
