#pragma once
// The request machine for POSTs with a JSON body: ApiAwaitState, then
// ApiSuccessfulState with the answer object, or ApiErrorState (401/403 give the
// sign-in text, other statuses the display form of the answer).

#include "ApiBloc.h"
#include "ApiEvent.h"

#include <QCoro/QCoroTask>

class ApiPostBloc : public ApiBloc {
    Q_OBJECT
public:
    explicit ApiPostBloc(QObject *parent = nullptr);

    void add(const ApiPostEvent &event);

private:
    QCoro::Task<> handle(ApiPostEvent event);
};
