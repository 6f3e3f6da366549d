#pragma once
// The common part of the request machines: the current state, its publication
// to listeners, and the error path. Each event runs as its own coroutine, so
// events sent before an earlier one finished run side by side and their states
// are published in the order they arise. Apart from the very first publication,
// a state equal to the current one is never published.
//
// Which state an answer's status leads to is one table for all machines (StatusMap).
//
// A screen's state object owns its machine, sends the events of api/endpoints/ and
// reads the record the endpoint names:
//
//     auto *bloc = new ApiPostBloc(this);
//     connect(bloc, &ApiBloc::stateChanged, this, [this](const ApiState &s) {
//         if (const auto *page = s.answer<WayPageAnswer>())
//             show(*page);
//         else if (const auto *err = s.get<ApiErrorState>())
//             tell(err->message, 4);
//     });
//     bloc->add(Endpoints::Ways::get(id, projectId));

#include "ApiState.h"
#include "StatusMap.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <optional>

struct ApiCall;
struct ApiEvent;
struct HttpAnswer;

class ApiBloc : public QObject {
    Q_OBJECT
public:
    ~ApiBloc() override;

    const ApiState &state() const { return m_state; }
    // Back to ApiInitial; publishes nothing when already there.
    void reset();

signals:
    void stateChanged(const ApiState &state);

protected:
    explicit ApiBloc(QObject *parent);

    void publish(const ApiState &state);

    // Which headers a machine sends besides the token (see the header sets of the layer).
    enum class Headers { None, AcceptOnly, Json };
    // The call with the named headers; the token, when given, goes only to the platform's
    // own server.
    static ApiCall call(const QByteArray &method, const QUrl &url, Headers headers,
                        const std::optional<QString> &token = std::nullopt);
    // Sends the call. A transport failure is published here (after the console line, when
    // one is named) and gives no answer; so does this machine going away meanwhile.
    QCoro::Task<std::optional<HttpAnswer>> exchange(ApiCall call, const char *failureLine = nullptr);
    // False for an issued token that is a text the store would refuse (see
    // TokenStore::acceptable); none or an empty text is no token and fine.
    static bool issuedTokenUsable(const QJsonValue &issued);
    // Replaces the stored token by the one issued (none when it is not a text). False, with
    // the error published, when the store fails; also false when this machine went away.
    QCoro::Task<bool> replaceToken(QJsonValue issued, int statusCode);
    // Starts the error-log report (not awaited), then publishes the error. A raw body
    // that was not JSON goes to the log with the report, never into the message.
    void publishError(const QString &message, std::optional<int> statusCode, const QString &rawBody = {});
    void publishError(const ApiErrorState &error, const QString &rawBody = {});
    // Prints the console line a status rule names (see StatusMap).
    static void printStatusLine(StatusLine line, const HttpAnswer &answer);
    // Publishes the error a status rule's outcome names (every outcome but Answer).
    void publishStatusError(StatusOutcome outcome, const HttpAnswer &answer);
    // A success of a GET or POST: the answer object (an empty body: an empty one; with
    // wrapLists, a list wrapped as {"info": "not_server", ...}), read as the record the
    // event names. A body of another type, or an answer that is not that record, fails
    // with the bad-answer text.
    void publishAnswer(const char *who, const HttpAnswer &answer, const ApiEvent &event, bool wrapLists);
    // The error for an answer whose body is the message (see bodyMessage).
    void publishBodyError(const HttpAnswer &answer);
    // An answer whose status the branch accepts but whose body it cannot use.
    void publishUnexpected(const char *who, const HttpAnswer &answer);

    // The message for an answer whose body is the message: the text of its info word when
    // the tables know it; the server-unavailable text for a gateway's 502/503/504; else its
    // display form; the "other" text when the body is empty; the bad-answer text when it is
    // not JSON (the page a proxy or a crashed server sends is no message for a user).
    static QString bodyMessage(const HttpAnswer &answer);
    // {"info": info, "data": array, "log": ""}: the wrapping of a list answer.
    static QJsonObject wrapList(const QString &info, const QJsonArray &data);

private:
    ApiState m_state;
    bool m_published = false;
};
