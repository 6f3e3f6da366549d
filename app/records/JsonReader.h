#pragma once
// Reads the keys of one decoded JSON object for a record's fromJson: checks each value's
// type, applies defaults and keeps the first failure. Once it has failed, every further read
// returns a default without looking, so a fromJson reads top to bottom and checks once at
// the end (finish), and the error names the first bad key in reading order.
//
// Absent and null are the same for an optional key; a required key must be there and not null.

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class JsonReader {
public:
    explicit JsonReader(const QJsonObject &object)
        : m_object(object) {}

    // Cuts the list under key to its first max items, so an answer of any length costs at
    // most what a screen keeps; returns how many items the list held before.
    static qsizetype keepFirst(QJsonObject &object, QLatin1StringView key, qsizetype max);

    bool failed() const { return m_error.has_value(); }
    const RecordError &error() const { return *m_error; }

    template <typename T> Result<T, RecordError> finish(T value) const {
        if (m_error)
            return Unexpected(*m_error);
        return Result<T, RecordError>(std::move(value));
    }

    QString text(QLatin1StringView key);
    std::optional<QString> optionalText(QLatin1StringView key);
    QString textOr(QLatin1StringView key, const QString &fallback);

    // A whole number. The decoder does not keep 1.0 apart from 1, so both read as 1;
    // 1.5, or a number beyond 64 bits, is refused.
    qint64 integer(QLatin1StringView key);
    qint64 integerOr(QLatin1StringView key, qint64 fallback);

    // Any JSON number, whole or not.
    double number(QLatin1StringView key);

    bool boolean(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    bool booleanOr(QLatin1StringView key, bool fallback);

    // Any value as received; undefined when absent.
    QJsonValue any(QLatin1StringView key) const;
    // Any value of an optional key; undefined when absent or null, which mean the same.
    QJsonValue optionalAny(QLatin1StringView key) const;

    // A number, or a text that reads as a finite number ("55.75", as some services write them).
    double decimal(QLatin1StringView key);
    // A list whose every element is such a number or text.
    QList<double> decimals(QLatin1StringView key);
    // A list whose every element is a number / a text.
    QList<double> numbers(QLatin1StringView key);
    QStringList optionalTexts(QLatin1StringView key);

    // Nested records, read by R::fromJson; their errors are reported with this key's path.
    template <typename R> R record(QLatin1StringView key) {
        return readRecord<R>(key, Presence::Required).value_or(R{});
    }
    template <typename R> std::optional<R> optionalRecord(QLatin1StringView key) {
        return readRecord<R>(key, Presence::Optional);
    }
    template <typename R> QList<R> records(QLatin1StringView key) {
        return readRecords<R>(key, Presence::Required).value_or(QList<R>{});
    }
    template <typename R> std::optional<QList<R>> optionalRecords(QLatin1StringView key) {
        return readRecords<R>(key, Presence::Optional);
    }

    // Name of a value's JSON type as errors show it ("text", "null"...).
    static QString typeName(const QJsonValue &value);

private:
    enum class Presence { Required, Optional };

    // The value under key when it is there with the wanted type, otherwise undefined
    // (after failing if the key is required or holds another type).
    QJsonValue take(QLatin1StringView key, QJsonValue::Type type, Presence presence);
    std::optional<qint64> readInteger(QLatin1StringView key, Presence presence);
    std::optional<bool> readBoolean(QLatin1StringView key, Presence presence);
    void fail(RecordError error);
    void failElement(QLatin1StringView key, qsizetype index, const QString &expected,
                     const QJsonValue &found);
    static QString elementPath(QLatin1StringView key, qsizetype index);

    template <typename R> std::optional<R> readRecord(QLatin1StringView key, Presence presence) {
        const QJsonValue value = take(key, QJsonValue::Object, presence);
        if (!value.isObject())
            return std::nullopt;
        auto result = R::fromJson(value.toObject());
        if (!result) {
            fail(result.error().nestedIn(QString(key)));
            return std::nullopt;
        }
        return std::move(result).value();
    }

    template <typename R> std::optional<QList<R>> readRecords(QLatin1StringView key, Presence presence) {
        const QJsonValue value = take(key, QJsonValue::Array, presence);
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray array = value.toArray();
        QList<R> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (!element.isObject()) {
                failElement(key, i, QStringLiteral("object"), element);
                return std::nullopt;
            }
            auto result = R::fromJson(element.toObject());
            if (!result) {
                fail(result.error().nestedIn(elementPath(key, i)));
                return std::nullopt;
            }
            out.append(std::move(result).value());
        }
        return out;
    }

    QJsonObject m_object;
    std::optional<RecordError> m_error;
};
