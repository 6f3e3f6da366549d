/*
 * Holds a list of scripted faults that match requests by method and path prefix for a limited
 * number of uses. A fault enters as JSON through fromJson(), which checks and normalizes it; add()
 * gives it an id, and take() hands out a copy for each matching request, leaving the caller to act
 * on it. One mutex guards the list, the id counter and the stop flag that ends waits in sleep().
 */
#include "faultplan.h"

#include "apicall.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

std::string toUtf8(const QString &text) {
    return text.toUtf8().toStdString();
}

} // namespace

// The count is what is left, not what was first asked for. Status 0 becomes null, which fromJson()
// reads back as 0.
QJsonObject Fault::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"path_prefix"_s, QString::fromStdString(pathPrefix)},
        {u"method"_s, QString::fromStdString(method)},
        {u"count"_s, remaining},
        {u"delay_ms"_s, delayMs},
        {u"drop"_s, drop},
        {u"after"_s, after},
        {u"status"_s, status == 0 ? QJsonValue() : QJsonValue(status)},
        {u"body"_s, QString::fromStdString(body)},
        {u"content_type"_s, QString::fromStdString(contentType)},
    };
}

std::optional<Fault> FaultPlan::fromJson(const QJsonObject &json, QString *error) {
    Fault fault;
    auto fail = [error](const QString &message) {
        *error = message;
        return std::nullopt;
    };
    // An absent or null value gives the fallback and leaves ok untouched, so the caller must
    // return as soon as ok is false. A fraction fails the round trip through qint64: 1.5 becomes
    // 1.
    auto integer = [&json](const QString &key, int fallback, bool *ok) {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull())
            return fallback;
        const double number = value.toDouble(-1e300);
        *ok = value.isDouble() && number == double(qint64(number));
        return int(number);
    };

    bool ok = true;
    fault.remaining = integer(u"count"_s, 1, &ok);
    if (!ok || fault.remaining < 1)
        return fail(u"count must be a positive integer"_s);
    fault.delayMs = integer(u"delay_ms"_s, 0, &ok);
    if (!ok || fault.delayMs < 0 || fault.delayMs > 600000)
        return fail(u"delay_ms must be an integer from 0 to 600000"_s);
    fault.status = integer(u"status"_s, 0, &ok);
    if (!ok || (fault.status != 0 && (fault.status < 100 || fault.status > 599)))
        return fail(u"status must be an HTTP status code"_s);

    const QJsonValue drop = json.value(u"drop"_s);
    if (!drop.isUndefined() && !drop.isNull() && !drop.isBool())
        return fail(u"drop must be a boolean"_s);
    fault.drop = drop.toBool(false);
    const QJsonValue after = json.value(u"after"_s);
    if (!after.isUndefined() && !after.isNull() && !after.isBool())
        return fail(u"after must be a boolean"_s);
    fault.after = after.toBool(false);

    for (const auto &[key, target] :
         {std::pair{u"path_prefix"_s, &fault.pathPrefix}, std::pair{u"method"_s, &fault.method},
          std::pair{u"content_type"_s, &fault.contentType}}) {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            return fail(key + u" must be a text"_s);
        *target = toUtf8(value.toString());
    }
    // take() compares methods exactly, so "get" has to be stored as "GET".
    fault.method = toUtf8(QString::fromStdString(fault.method).toUpper());

    // A text body is sent as it is; any other JSON value is sent as JSON.
    const QJsonValue body = json.value(u"body"_s);
    if (body.isString()) {
        fault.body = toUtf8(body.toString());
        if (fault.contentType.empty())
            fault.contentType = "text/plain; charset=utf-8";
    } else if (!body.isUndefined()) {
        fault.body = toUtf8(compactJson(body));
    }
    if (fault.contentType.empty())
        fault.contentType = "application/json";

    // A file chunk refused the way the server refuses one, so that the client sends it again.
    const QJsonValue refuseChunk = json.value(u"refuse_chunk"_s);
    if (!refuseChunk.isUndefined() && !refuseChunk.isNull() && !refuseChunk.isBool())
        return fail(u"refuse_chunk must be a boolean"_s);
    // Replaces a body and content type read above but keeps a given status: 503 stays 503, and
    // only 0 becomes 200. That status also satisfies the last check below.
    if (refuseChunk.toBool(false)) {
        if (fault.status == 0)
            fault.status = 200;
        fault.body =
            R"({"log":"","data":"False","detail":"The chunk was refused by a scripted fault.","code":"fault"})";
        fault.contentType = "application/json";
    }

    if (fault.status == 0 && !fault.drop && fault.delayMs == 0)
        return fail(u"a fault needs a status, a delay or drop"_s);
    return fault;
}

int FaultPlan::add(Fault fault) {
    std::lock_guard guard(m_mutex);
    fault.id = m_nextId++;
    m_faults.push_back(fault);
    return fault.id;
}

std::optional<Fault> FaultPlan::take(const std::string &method, const std::string &path) {
    std::lock_guard guard(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->method.empty() && it->method != method)
            continue;
        // An empty prefix matches every path; a path shorter than the prefix never matches.
        if (path.compare(0, it->pathPrefix.size(), it->pathPrefix) != 0)
            continue;
        // Copied first because the erase destroys the element. With a count of 2, the first use
        // returns remaining 2 and leaves 1; the second returns 1 and removes the fault.
        Fault used = *it;
        if (--it->remaining == 0)
            m_faults.erase(it);
        return used;
    }
    return std::nullopt;
}

QJsonArray FaultPlan::list() const {
    std::lock_guard guard(m_mutex);
    QJsonArray result;
    for (const auto &fault : m_faults)
        result.append(fault.toJson());
    return result;
}

int FaultPlan::clear() {
    std::lock_guard guard(m_mutex);
    const int count = int(m_faults.size());
    m_faults.clear();
    return count;
}

bool FaultPlan::sleep(int milliseconds) {
    std::unique_lock guard(m_mutex);
    // The wait releases the mutex, so other threads can use the plan meanwhile. wait_for returns
    // the predicate's value, hence the negation: true means the full time passed. m_stopping is
    // never reset, so after shutdown() every call returns false at once.
    return !m_wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_stopping; });
}

void FaultPlan::shutdown() {
    {
        // Setting the flag under the mutex keeps a sleeper from missing the wake-up between
        // testing the flag and blocking. Emulator::stop() calls this before it stops the server
        // and joins its thread, so a long sleep() does not hold that up.
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}
