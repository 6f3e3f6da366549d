/*
 * Reads typed values out of one JSON object and remembers the first thing that went wrong. Most
 * readers go through take, which settles absence, null and type; they then turn its undefined into
 * a default or an empty optional. List readers also check their elements one by one and put the
 * index into the error's path. Since all reads share one error, the order of calls decides which
 * fault is reported, and the values count only once finish or failed shows there was none.
 */
#include "JsonReader.h"

#include "DecimalText.h"

#include <QLocale>

namespace {

QString expectedName(QJsonValue::Type type) {
    switch (type) {
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("value");
}

QString numberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Whole and within 64 bits; toInteger falls back to its default otherwise, so two
// different defaults tell a conversion from a fallback without a double round trip.
std::optional<qint64> wholeNumber(const QJsonValue &value) {
    // 7 gives 7 twice and a real 0 gives 0 twice, but 1.5 gives 0 and then 1, which marks it as
    // not whole.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

} // namespace

QString JsonReader::typeName(const QJsonValue &value) {
    switch (value.type()) {
    // Null and undefined are named here because expectedName would call both "value".
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        return QStringLiteral("nothing");
    default:
        return expectedName(value.type());
    }
}

void JsonReader::fail(RecordError error) {
    // A later failure must not replace the first, which may be its cause.
    if (!m_error)
        m_error = std::move(error);
}

// The third element under "tags" becomes "tags[2]", counting from zero.
QString JsonReader::elementPath(QLatin1StringView key, qsizetype index) {
    return QString(key) + u'[' + QString::number(index) + u']';
}

void JsonReader::failElement(QLatin1StringView key, qsizetype index, const QString &expected,
                             const QJsonValue &found) {
    fail(RecordError(RecordError::Kind::WrongType, QString(key), elementPath(key, index), expected,
                     typeName(found)));
}

QJsonValue JsonReader::take(QLatin1StringView key, QJsonValue::Type type, Presence presence) {
    // Undefined converts to an empty text, 0 or an empty array, so callers need no check of their
    // own after a failure.
    if (m_error)
        return {QJsonValue::Undefined};
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (presence == Presence::Required) {
            // A required key that holds null is a wrong type, found "null"; one that is not there
            // is Missing, with nothing to name as found.
            fail(RecordError(value.isNull() ? RecordError::Kind::WrongType : RecordError::Kind::Missing,
                             QString(key), expectedName(type), value.isNull() ? typeName(value) : QString()));
        }
        return {QJsonValue::Undefined};
    }
    if (value.type() != type) {
        fail(RecordError(RecordError::Kind::WrongType, QString(key), expectedName(type), typeName(value)));
        return {QJsonValue::Undefined};
    }
    return value;
}

QString JsonReader::text(QLatin1StringView key) {
    return take(key, QJsonValue::String, Presence::Required).toString();
}

std::optional<QString> JsonReader::optionalText(QLatin1StringView key) {
    const QJsonValue value = take(key, QJsonValue::String, Presence::Optional);
    // Tells an absent text from an empty one: "" is a string and is returned as such.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString JsonReader::textOr(QLatin1StringView key, const QString &fallback) {
    return optionalText(key).value_or(fallback);
}

std::optional<qint64> JsonReader::readInteger(QLatin1StringView key, Presence presence) {
    const QJsonValue value = take(key, QJsonValue::Double, presence);
    // Without this return an absent optional number would reach wholeNumber, where undefined
    // yields both defaults, 0 and 1, and would be refused as not whole.
    if (!value.isDouble())
        return std::nullopt;
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole) {
        // The error shows the number itself, such as "1.5", since its JSON type alone would look
        // right.
        fail(RecordError(RecordError::Kind::NotInteger, QString(key), QStringLiteral("integer"),
                         numberText(value.toDouble())));
    }
    return whole;
}

qint64 JsonReader::integer(QLatin1StringView key) {
    return readInteger(key, Presence::Required).value_or(0);
}

qint64 JsonReader::integerOr(QLatin1StringView key, qint64 fallback) {
    return readInteger(key, Presence::Optional).value_or(fallback);
}

double JsonReader::number(QLatin1StringView key) {
    return take(key, QJsonValue::Double, Presence::Required).toDouble();
}

std::optional<bool> JsonReader::readBoolean(QLatin1StringView key, Presence presence) {
    const QJsonValue value = take(key, QJsonValue::Bool, presence);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

bool JsonReader::boolean(QLatin1StringView key) {
    return readBoolean(key, Presence::Required).value_or(false);
}

std::optional<bool> JsonReader::optionalBoolean(QLatin1StringView key) {
    return readBoolean(key, Presence::Optional);
}

bool JsonReader::booleanOr(QLatin1StringView key, bool fallback) {
    return readBoolean(key, Presence::Optional).value_or(fallback);
}

// Being const, this cannot record a failure; null comes back as null, and a required key that is
// absent goes unreported.
QJsonValue JsonReader::any(QLatin1StringView key) const {
    if (m_error)
        return {QJsonValue::Undefined};
    return m_object.value(key);
}

QJsonValue JsonReader::optionalAny(QLatin1StringView key) const {
    const QJsonValue value = any(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

QList<double> JsonReader::numbers(QLatin1StringView key) {
    // After a failure in take the array is empty, so the loop is skipped and the result looks like
    // that of an empty list; only the stored error tells them apart.
    const QJsonArray array = take(key, QJsonValue::Array, Presence::Required).toArray();
    QList<double> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isDouble()) {
            failElement(key, i, QStringLiteral("number"), element);
            // Drops the numbers read so far, so a caller never gets a shortened list whose
            // positions could be misread.
            return {};
        }
        out.append(element.toDouble());
    }
    return out;
}

namespace {
// Accepts 55.75 and " 55.75 " alike; a text that is not a finite number gives none, as does any
// other type.
std::optional<double> decimalValue(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    return readDecimal(value.toString().trimmed());
}
} // namespace

double JsonReader::decimal(QLatin1StringView key) {
    if (m_error)
        return 0;
    // Looks the key up directly because take accepts a single type, and here both number and text
    // are valid.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        // Called only for its failure: it records whether the key was missing or null.
        take(key, QJsonValue::Double, Presence::Required);
        return 0;
    }
    const std::optional<double> d = decimalValue(value);
    // A text that is no number, such as "abc", also ends here and is reported as found "text".
    if (!d)
        fail(RecordError(RecordError::Kind::WrongType, QString(key), QStringLiteral("number or decimal text"),
                         typeName(value)));
    return d.value_or(0);
}

QList<double> JsonReader::decimals(QLatin1StringView key) {
    const QJsonArray array = take(key, QJsonValue::Array, Presence::Required).toArray();
    QList<double> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::optional<double> d = decimalValue(array.at(i));
        if (!d) {
            failElement(key, i, QStringLiteral("number or decimal text"), array.at(i));
            return {};
        }
        out.append(*d);
    }
    return out;
}

QStringList JsonReader::optionalTexts(QLatin1StringView key) {
    // Absent, null and an empty array all give an empty list, the first two without an error.
    const QJsonArray array = take(key, QJsonValue::Array, Presence::Optional).toArray();
    QStringList out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isString()) {
            failElement(key, i, QStringLiteral("text"), element);
            return {};
        }
        out.append(element.toString());
    }
    return out;
}

// Changes the caller's object, and only when the list is too long: with max 20, a list of 50 is
// replaced by its first 20 and 50 is returned. An absent key counts as 0. Cut before building a
// JsonReader, because the reader holds its own copy of the object.
qsizetype JsonReader::keepFirst(QJsonObject &object, QLatin1StringView key, qsizetype max) {
    const QJsonArray all = object.value(key).toArray();
    if (all.size() <= max)
        return all.size();
    QJsonArray kept;
    for (qsizetype i = 0; i < max; ++i)
        kept.append(all.at(i));
    object.insert(key, kept);
    return all.size();
}
