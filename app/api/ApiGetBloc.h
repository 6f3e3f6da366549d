#pragma once
// The request machine for GETs with query parameters: ApiAwaitState, then
// ApiSuccessfulState (a list answer is wrapped as {"info": "not_server",
// "data": [...], "log": ""}) or ApiErrorState. An answer calling the token
// invalid removes the stored token; the GET (which changes nothing) is then sent
// once more without it, so what anybody may see still shows, and the user is told
// they were signed out.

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
    // Deletes the token the server refused, unless it was replaced meanwhile (a new sign-in);
    // true when this request's token was the stored one, so the user hears of it once.
    static QCoro::Task<bool> forgetRefused(QString refused);
};
