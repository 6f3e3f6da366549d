#pragma once
// Shared set-up of the request layer tests: a scripted server the client points
// at, the host's package information, Russian texts, and a log of published states.

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "api/ApiBloc.h"
#include "api/ApiTransport.h"
#include "api/ErrorLog.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "facilities/Facilities.h"
#include "facilities/PackageInfo.h"
#include "generated/S.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

namespace ApiFixture {

// What the host registers: the program's name and version.
class HostPackageInfo final : public PackageInfo {
public:
    QString appName() const override { return QStringLiteral("lorvans"); }
    QString version() const override { return QStringLiteral("0.2.11+31"); }
};

inline QString expectedUserAgent() {
    return QStringLiteral("lorvans/0.2.11+31(") + Urls::contactAddress() + u')';
}

// Once per test program, before the first request.
inline void setUpProcess() {
    S::load(QStringLiteral("ru"));
    Facilities::setPackageInfo(std::make_unique<HostPackageInfo>());
    HttpClient::install();
}

// Forgets earlier scripts and requests, points the client at the server and
// answers the error log quietly.
inline void resetServer(TestSupport::ScriptedServer &server) {
    server.clear();
    Urls::overrideServerOrigin(server.origin());
    server.always(QStringLiteral("/api/logs/data/"), TestSupport::ScriptedAnswer::json(201, QJsonObject{}));
}

// An empty feed, for the main screen that stands behind the screen under test.
inline void quietFeed(TestSupport::ScriptedServer &server) {
    server.always(QStringLiteral("/api/way/all"),
                  TestSupport::ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("data"), QJsonArray{}},
                                                                     {QStringLiteral("log"), QString()},
                                                                     {QStringLiteral("pages"), 1}}));
}

inline bool startServer(TestSupport::ScriptedServer &server) {
    if (!server.listen())
        return false;
    resetServer(server);
    return true;
}

// Every state a machine publishes, in order.
template <typename Bloc, typename State = ApiState> class StateLog {
public:
    explicit StateLog(Bloc *bloc) {
        QObject::connect(bloc, &Bloc::stateChanged, bloc, [this](const State &s) { m_states.append(s); });
    }
    const QList<State> &states() const { return m_states; }
    int size() const { return int(m_states.size()); }
    const State &last() const { return m_states.last(); }
    // Waits until n states were published.
    bool waitFor(int n, int timeoutMs = 5000) const {
        return TestSupport::waitUntil([this, n] { return size() >= n; }, timeoutMs);
    }

private:
    QList<State> m_states;
};

// Runs a task to its end inside the event loop; no value when it did not end in time.
template <typename T> std::optional<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    QObject context;
    std::optional<T> out;
    QCoro::connect(std::move(task), &context,
                   [&out](auto &&value) { out.emplace(std::forward<decltype(value)>(value)); });
    TestSupport::waitUntil([&out] { return out.has_value(); }, timeoutMs);
    return out;
}

inline QString tokenHeader(const QString &token) {
    return QStringLiteral("Token ") + token;
}

} // namespace ApiFixture

// Readable states in failed comparisons.
inline char *toString(const ApiState &state) {
    QString text;
    QDebug(&text) << state;
    return qstrdup(text.toUtf8().constData());
}
