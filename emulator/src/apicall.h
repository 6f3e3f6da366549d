#pragma once

#include "context.h"
#include "userstore.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// How an endpoint treats the Authorization header.
enum class Access {
    Optional, // anonymous without a header; a bad token is refused
    Required, // 401 without a header; a bad token is refused
    NoToken,  // sign-in and registration: the header is not looked at
    Raw,      // never refused and the body is left undecoded; a valid token still names the viewer
};

// The answer of an endpoint: a status and a JSON body.
struct Reply {
    int status = 200;
    QJsonValue body;
    // Extra response headers, e.g. the reason of a refusal whose body can carry none.
    std::vector<std::pair<std::string, std::string>> headers = {};

    static Reply ok(const QJsonObject &body) { return {200, body}; }
    // The framework's own error form: {"detail": text}.
    static Reply detail(int status, const QString &text);
    // The platform's error form, read by the client as an error record: {"log", "info", "data": null}.
    static Reply failure(int status, const QString &info, const QString &log);
    static Reply notSignedIn();
};

// One request to an /api endpoint after authentication and body decoding.
class ApiCall {
public:
    ApiCall(const httplib::Request &request, EmulatorContext &context)
        : request(request)
        , context(context) {}

    bool hasQuery(const char *key) const;
    QString query(const char *key) const;

    const httplib::Request &request;
    EmulatorContext &context;
    std::optional<UserRecord> viewer;
    // "none", "valid" or "invalid": what came in the Authorization header.
    QString tokenState = QStringLiteral("none");
    // The digest of the valid token that came, so that sign-out can revoke just that one.
    QString tokenDigest;
    QJsonObject body;
};

// Body fields as the endpoints read them: a value of the wrong type counts as missing.
namespace field {
std::optional<QString> text(const QJsonObject &body, const QString &key);
} // namespace field

// A number that must reach the client as a float even when it is whole: JSON writers turn 4.0
// into 4, which a reader that tells floats from integers refuses. sendReply writes it as 4.0.
QJsonValue floatNumber(double value);

// Any JSON value as compact text (a bare scalar too).
QString compactJson(const QJsonValue &value);

// Writes a reply as compact JSON.
void sendReply(httplib::Response &response, const Reply &reply);
