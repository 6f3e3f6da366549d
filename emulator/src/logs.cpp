// The client's error log.
#include "database.h"
#include "modules.h"
#include "router.h"

#include <QDateTime>
#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps an absent header apart from one sent empty: the first gives nothing, the second an empty
// string.
std::optional<QString> header(const httplib::Request &request, const char *name) {
    if (!request.has_header(name))
        return std::nullopt;
    return QString::fromStdString(request.get_header_value(name));
}

// Whatever arrives is kept: a report that is not the expected JSON is still a report.
Reply store(ApiCall &call) {
    const httplib::Request &request = call.request;
    const QString body = QString::fromStdString(request.body);
    // A body that is not JSON, or whose top level is not an object, gives an empty object here.
    // The member lookups then yield nothing, while the text itself still goes into the body
    // column.
    const QJsonObject json = QJsonDocument::fromJson(request.body.c_str()).object();
    auto member = [&json](const QString &key) -> std::optional<QString> {
        const QJsonValue value = json.value(key);
        if (value.isUndefined())
            return std::nullopt;
        // Strings are stored without JSON quotes; numbers, objects and an explicit null go through
        // compactJson, because only a missing key is undefined.
        return value.isString() ? value.toString() : compactJson(value);
    };
    // A report without a signed-in viewer is stored too, with no user id.
    std::optional<std::int64_t> userId;
    if (call.viewer)
        userId = call.viewer->id;

    call.context.db
        .prepare("INSERT INTO error_logs(received_at, content_type, user_agent, token_state, user_id, body, "
                 "level, "
                 "type, platform, json) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .with(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), header(request, "Content-Type"),
              header(request, "User-Agent"), call.tokenState, userId, body, member(u"level"_s),
              member(u"type"_s), member(u"platform"_s), member(u"json"_s))
        .run();
    // The id belongs to the insert just above, so no other insert may come between on this
    // connection.
    return Reply::ok(
        {{u"log"_s, u""_s}, {u"info"_s, u"saved"_s}, {u"data"_s, double(call.context.db.lastInsertId())}});
}

} // namespace

void registerLogs(Router &router) {
    router.api("POST", "/logs/data/", Access::Raw, store);
}
