#pragma once
// Reports error states to the server's error log (POST Urls::getUrl()), at most
// one report a second for the whole run. The check and the stamp happen before
// the first wait, so of a burst of errors only the first is sent; a report that
// fails still counts. Failures of the report itself are ignored.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <functional>

struct ApiErrorState;

class ErrorLog {
public:
    // Microseconds on a steady scale; tests put their own clock in.
    using Clock = std::function<qint64()>;

    // rawBody: the start of an answer that was not JSON, sent along as "body" so the
    // log keeps what the user was spared.
    static QCoro::Task<> send(ApiErrorState state, QString rawBody = {});

    // {"level": "ERROR", "type": "ApiErrorState", "platform": "windows",
    //  "json": display form of [message, status code or null]}, plus "body" when given
    static QJsonObject record(const ApiErrorState &state, const QString &rawBody = {});

    // An empty clock restores the system clock.
    static void setClock(Clock clock);
    // Forgets the last report, as at the start of a run.
    static void resetLastReport();
};
