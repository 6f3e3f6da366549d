/*
 * Builds a JSON record of an error state and posts it, with the stored token if there is one. The
 * clock and the time of the last report sit in one static state that all calls share without a
 * lock, so calls must not run on several threads at once. A call first passes the gap check, then
 * stamps the time, and only then reads the token and sends.
 */
#include "ErrorLog.h"

#include "common/Log.h"

#include "ApiState.h"
#include "ApiTransport.h"
#include "JsonDisplay.h"
#include "TokenStore.h"
#include "Urls.h"

#include <QJsonArray>
#include <chrono>
#include <optional>

namespace {

constexpr qint64 kMinimumGapUs = 1'000'000;

struct LogState {
    ErrorLog::Clock clock;
    // Empty until a first report, which therefore never waits for a gap.
    std::optional<qint64> lastReportUs;
};

LogState &logState() {
    static LogState s;
    return s;
}

qint64 nowUs() {
    if (logState().clock)
        return logState().clock();
    // A steady clock: wall-clock changes (daylight saving, corrections) would otherwise
    // block reports for an hour or let a burst through.
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QJsonObject ErrorLog::record(const ApiErrorState &state, const QString &rawBody) {
    // A missing status becomes null, so the array keeps two elements.
    const QJsonArray pair{state.message, state.statusCode ? QJsonValue(*state.statusCode) : QJsonValue()};
    QJsonObject r{
        {QStringLiteral("level"), QStringLiteral("ERROR")},
        {QStringLiteral("type"), QStringLiteral("ApiErrorState")},
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("json"), jsonDisplay(pair)},
    };
    if (!rawBody.isEmpty())
        r.insert(QStringLiteral("body"), ApiTransport::excerpt(rawBody));
    return r;
}

void ErrorLog::setClock(Clock clock) {
    // The last stamp stays, so after a change to a clock with another scale resetLastReport() must
    // run, or the gap mixes two scales.
    logState().clock = std::move(clock);
}

void ErrorLog::resetLastReport() {
    logState().lastReportUs.reset();
}

QCoro::Task<> ErrorLog::send(ApiErrorState state, QString rawBody) {
    LogState &s = logState();
    const qint64 now = nowUs();
    // After a report at 5,000,000, a call at 5,999,999 is dropped and one at 6,000,000 goes out. A
    // dropped call leaves the stamp alone, so steady errors cannot postpone the next report.
    if (s.lastReportUs && now - *s.lastReportUs < kMinimumGapUs) {
        qCInfo(lcApi, "Logging skipped: too frequent");
        co_return;
    }
    s.lastReportUs = now;

    ApiCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = QUrl(Urls::getUrl());
    call.jsonBody = record(state, rawBody);
    call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    const std::optional<QString> token = co_await TokenStore::read();
    if (token)
        call.headers.append(
            {QByteArrayLiteral("Authorization"), QStringLiteral("Token %1").arg(*token).toUtf8()});
    // The answer is not read and a failure changes nothing.
    const HttpResult ignored = co_await ApiTransport::send(std::move(call));
    Q_UNUSED(ignored);
}
