/*
 * Reads a request's query and body values for the endpoints, builds their error answers and writes
 * answers as JSON. Floats take a detour: floatNumber hides the number in a marked text, and
 * sendReply unwraps that text once the document is serialized. Both rely on one marker per
 * process, so such a value belongs only in a body handed to sendReply.
 */
#include "apicall.h"

#include "crypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

#include <httplib.h>

using namespace Qt::StringLiterals;

Reply Reply::detail(int status, const QString &text) {
    return {status, QJsonObject{{u"detail"_s, text}}};
}

Reply Reply::failure(int status, const QString &info, const QString &log) {
    return {status, QJsonObject{{u"log"_s, log}, {u"info"_s, info}, {u"data"_s, QJsonValue()}}};
}

Reply Reply::notSignedIn() {
    return detail(401, u"Authentication credentials were not provided."_s);
}

bool ApiCall::hasQuery(const char *key) const {
    return request.has_param(key);
}

// A missing key reads as an empty text too; hasQuery tells the two apart.
QString ApiCall::query(const char *key) const {
    return QString::fromStdString(request.get_param_value(key));
}

namespace field {

std::optional<QString> text(const QJsonObject &body, const QString &key) {
    const QJsonValue value = body.value(key);
    // An empty text is still a value; only a missing key or another type gives nullopt.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace field

namespace {

// Stands for a float until the reply is written; random, so that no text sent by a client can
// pass for one.
const QString &floatMarker() {
    // Made once, on first use, and without quotes or backslashes, so the JSON writer leaves it
    // unescaped and writeFloats can find it.
    static const QString marker = QChar(0xE000) + crypto::randomHex(6) + u':';
    return marker;
}

// Replaces every "<marker>number" text with the bare number.
QByteArray writeFloats(QByteArray json) {
    const QByteArray marker = '"' + floatMarker().toUtf8();
    qsizetype at = 0;
    while ((at = json.indexOf(marker, at)) >= 0) {
        const qsizetype end = json.indexOf('"', at + marker.size());
        if (end < 0)
            break;
        const QByteArray number = json.mid(at + marker.size(), end - at - marker.size());
        // The quotes go too: "<marker>4.0" becomes 4.0, and the search goes on behind the number.
        json.replace(at, end + 1 - at, number);
        at += number.size();
    }
    return json;
}

} // namespace

QJsonValue floatNumber(double value) {
    if (!std::isfinite(value))
        return QJsonValue();
    // The shortest form of 4.0 is "4", which gets ".0" below; 0.5 and 1e+20 already read as
    // floats.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return QString(floatMarker() + text);
}

void sendReply(httplib::Response &response, const Reply &reply) {
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        response.set_header(name, value);
    // Some answers are a bare JSON false, which clients read as a failure.
    if (reply.body.isBool()) {
        response.set_content(reply.body.toBool() ? "true" : "false", "application/json");
        return;
    }
    // A body that is neither array nor object, such as null, goes out as {}.
    const QJsonDocument document =
        reply.body.isArray() ? QJsonDocument(reply.body.toArray()) : QJsonDocument(reply.body.toObject());
    response.set_content(writeFloats(document.toJson(QJsonDocument::Compact)).toStdString(),
                         "application/json");
}

QString compactJson(const QJsonValue &value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // QJsonDocument holds only arrays and objects, so a scalar travels in an array: 5 becomes [5],
    // and cutting the brackets leaves 5.
    const QString wrapped =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}
