#pragma once
// The states a request machine publishes. Each state is a small value type;
// ApiState holds exactly one of them and compares by value, so a machine can
// skip a state equal to the current one.
//
// A screen switches on kind() and reads the record its endpoint names:
//
//     switch (state.kind()) {
//     case ApiState::Kind::Await: showSpinner(); break;
//     case ApiState::Kind::Successful: show(*state.answer<WayPageAnswer>()); break;
//     case ApiState::Kind::Error: showError(state.get<ApiErrorState>()->message); break;
//     default: break;
//     }

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <any>
#include <memory>
#include <optional>
#include <variant>

class QDebug;

// Nothing requested yet (also after reset).
struct ApiInitial {
    bool operator==(const ApiInitial &) const = default;
};

// A request is under way.
struct ApiAwaitState {
    bool operator==(const ApiAwaitState &) const = default;
};

// The answer of a successful POST or GET, and the record its endpoint names read from it.
struct ApiSuccessfulState {
    QJsonObject json;
    // Set by the machine when the event names a record (see ApiEvent::reads); shared, so
    // copies of the state cost nothing.
    std::shared_ptr<const std::any> record = nullptr;

    // The record as T; null when the endpoint names no record or another one.
    template <typename T> const T *answer() const {
        return record ? std::any_cast<T>(record.get()) : nullptr;
    }

    // The record is read from the JSON, so the JSON alone tells two answers apart.
    bool operator==(const ApiSuccessfulState &other) const { return json == other.json; }
};

// The request failed: a text for the user and the status code (none when no answer came).
struct ApiErrorState {
    QString message;
    std::optional<int> statusCode;
    // The server answered with success, but the answer is not the record the endpoint
    // names: the answer as it came (message is then the bad-answer text). Screens that say
    // something else about such an answer tell it by this. None for every other failure.
    std::optional<QJsonObject> unreadAnswer = std::nullopt;

    // Reports this state to the server's error log, at most once a second. Callers
    // start it and do not wait; it works on its own copy of the state.
    QCoro::Task<> sendStateLog() const;

    bool operator==(const ApiErrorState &) const = default;
};

// Signed in; the token is already stored.
struct ApiLoginSuccessfulState {
    bool operator==(const ApiLoginSuccessfulState &) const = default;
};

// Registered; the token is already stored. Always {"data": true}, so all are equal.
struct ApiRegisterSuccessfulState {
    QJsonObject data() const { return QJsonObject{{QStringLiteral("data"), true}}; }
    bool operator==(const ApiRegisterSuccessfulState &) const = default;
};

class ApiState {
public:
    enum class Kind { Initial, Await, Successful, Error, LoginSuccessful, RegisterSuccessful };

    ApiState() = default;
    ApiState(ApiInitial s)
        : m_value(s) {}
    ApiState(ApiAwaitState s)
        : m_value(s) {}
    ApiState(ApiSuccessfulState s)
        : m_value(std::move(s)) {}
    ApiState(ApiErrorState s)
        : m_value(std::move(s)) {}
    ApiState(ApiLoginSuccessfulState s)
        : m_value(s) {}
    ApiState(ApiRegisterSuccessfulState s)
        : m_value(s) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_value); }
    // The state as T, or null when it is another kind.
    template <typename T> const T *get() const { return std::get_if<T>(&m_value); }
    // The record of a successful answer as T; null in any other state.
    template <typename T> const T *answer() const {
        const ApiSuccessfulState *ok = get<ApiSuccessfulState>();
        return ok ? ok->answer<T>() : nullptr;
    }

    bool operator==(const ApiState &) const = default;

private:
    // Order matches Kind.
    std::variant<ApiInitial, ApiAwaitState, ApiSuccessfulState, ApiErrorState, ApiLoginSuccessfulState,
                 ApiRegisterSuccessfulState>
        m_value;
};

QDebug operator<<(QDebug debug, const ApiState &state);

Q_DECLARE_METATYPE(ApiState)
