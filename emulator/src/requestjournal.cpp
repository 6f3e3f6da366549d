/*
 * Turns each received request into a JSON object and keeps these in memory in order of arrival. An
 * entry is built completely before the mutex is taken, so parsing a large body does not hold up
 * other threads; only numbering and appending are locked. The number that record returns is the
 * handle by which markFault finds the entry again. Readers get copies made under the same mutex,
 * and clearing the journal does not restart the numbers.
 */
#include "requestjournal.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringDecoder>

#include <httplib.h>

using namespace Qt::StringLiterals;

namespace {

// Several values for one key become an array; one value stays a text.
void addValue(QJsonObject &object, const QString &key, const QString &value) {
    // For a=1, a=2, a=3 the value goes from "1" to ["1","2"] to ["1","2","3"].
    const auto existing = object.value(key);
    if (existing.isUndefined()) {
        object.insert(key, value);
    } else if (existing.isArray()) {
        // toArray gives a copy, so the longer array has to be put back under the key.
        QJsonArray values = existing.toArray();
        values.append(value);
        object.insert(key, values);
    } else {
        object.insert(key, QJsonArray{existing, value});
    }
}

} // namespace

std::int64_t RequestJournal::record(const httplib::Request &request) {
    QJsonObject entry;
    entry.insert(u"method"_s, QString::fromStdString(request.method));
    entry.insert(u"path"_s, QString::fromStdString(request.path));
    entry.insert(u"target"_s, QString::fromStdString(request.target));
    // JSON numbers are doubles; a time in milliseconds is far below 2^53 and stays exact. This is
    // the system's time.
    entry.insert(u"time_ms"_s, double(QDateTime::currentMSecsSinceEpoch()));

    // The query is taken from the target: for form posts httplib mixes body fields into params.
    QJsonObject query;
    // "/a?x=1" passes "x=1" on to the parser; a target without a question mark leaves query an
    // empty object.
    const auto mark = request.target.find('?');
    if (mark != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(request.target.substr(mark + 1), params);
        for (const auto &[key, value] : params)
            addValue(query, QString::fromStdString(key), QString::fromStdString(value));
    }
    entry.insert(u"query"_s, query);

    // Header names are case-insensitive; lower case makes lookups in tests unambiguous.
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        const QString key = QString::fromStdString(name).toLower();
        // httplib adds these four to the headers itself to describe the connection; the client did
        // not send them.
        if (key == u"remote_addr" || key == u"remote_port" || key == u"local_addr" || key == u"local_port")
            continue;
        addValue(headers, key, QString::fromStdString(value));
    }
    entry.insert(u"headers"_s, headers);

    const std::string &body = request.body;
    const std::string kept = body.substr(0, kMaxBody);
    entry.insert(u"body_size"_s, double(body.size()));
    entry.insert(u"body_truncated"_s, body.size() > kMaxBody);
    // Stateless, because the whole kept text is decoded in one call and nothing follows it.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(kept.data(), qsizetype(kept.size())));
    // Bytes that are not valid UTF-8 would be lost in a text, so they are kept as base64 and
    // body_encoding tells the reader which form it has.
    if (decoder.hasError()) {
        entry.insert(u"body"_s,
                     QString::fromLatin1(QByteArray(kept.data(), qsizetype(kept.size())).toBase64()));
        entry.insert(u"body_encoding"_s, u"base64"_s);
    } else {
        entry.insert(u"body"_s, text);
        entry.insert(u"body_encoding"_s, u"utf-8"_s);
        // Tried whatever the content type says. Anything that does not parse to an object or array
        // gives null, which is also the usual result for JSON cut at kMaxBody.
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
        entry.insert(u"json"_s, json.isObject()  ? QJsonValue(json.object())
                                : json.isArray() ? QJsonValue(json.array())
                                                 : QJsonValue());
    }
    // httplib keeps a multipart body as its parts only; text parts are kept as they came, file
    // parts by their name, type and size (a file chunk is megabytes).
    if (!request.files.empty()) {
        QJsonObject form;
        for (const auto &[name, part] : request.files) {
            const QString key = QString::fromStdString(name);
            // A part without a file name is an ordinary form field; its text is cut at kMaxBody
            // like a body.
            if (part.filename.empty()) {
                addValue(form, key, QString::fromStdString(part.content.substr(0, kMaxBody)));
                continue;
            }
            form.insert(key, QJsonObject{{u"filename"_s, QString::fromStdString(part.filename)},
                                         {u"content_type"_s, QString::fromStdString(part.content_type)},
                                         {u"size"_s, double(part.content.size())}});
        }
        entry.insert(u"form"_s, form);
    }
    // Null until markFault sets it, so the key is present in each entry.
    entry.insert(u"fault"_s, QJsonValue());

    // Number and append under one lock; otherwise two threads could store their entries out of
    // sequence.
    std::lock_guard guard(m_mutex);
    const std::int64_t sequence = m_next++;
    entry.insert(u"seq"_s, double(sequence));
    m_entries.push_back(entry);
    return sequence;
}

void RequestJournal::markFault(std::int64_t sequence, int faultId) {
    std::lock_guard guard(m_mutex);
    // Searched from the back, as the entry to mark is usually among the latest. If clear has
    // removed it meanwhile, nothing happens.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (std::int64_t(it->value(u"seq"_s).toDouble()) == sequence) {
            it->insert(u"fault"_s, faultId);
            return;
        }
    }
}

// Numbers start at 1, so after = 0 returns everything that matches. The prefix is compared as
// plain text: "/way" also matches "/ways", and an empty one matches every path.
QJsonArray RequestJournal::entries(const std::string &pathPrefix, std::int64_t after) const {
    const QString prefix = QString::fromStdString(pathPrefix);
    std::lock_guard guard(m_mutex);
    QJsonArray result;
    for (const auto &entry : m_entries) {
        if (std::int64_t(entry.value(u"seq"_s).toDouble()) <= after)
            continue;
        if (!entry.value(u"path"_s).toString().startsWith(prefix))
            continue;
        result.append(entry);
    }
    return result;
}

int RequestJournal::clear() {
    std::lock_guard guard(m_mutex);
    // m_next is left alone, so a number seen before clearing is not given out again and still
    // works as a reader's "after".
    const int count = int(m_entries.size());
    m_entries.clear();
    return count;
}
