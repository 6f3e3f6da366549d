#pragma once
// Amounts of money as the shop shows them. An amount is held in hundredths (whole
// numbers), never as a binary fraction, so what the server wrote as 2.675 shows as
// 2.68 and no sum drifts: written with two decimals, a blank and the sign of its
// currency ("12.50 €").

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

class QJsonObject;

class Money {
public:
    // The largest amount an answer may carry. Past it the answer is taken as broken: no
    // way in a cart costs a billion, and a total that large is a fault to refuse, not show.
    static constexpr qint64 kMaxUnits = 1'000'000'000;
    static constexpr qint64 kMaxHundredths = kMaxUnits * 100;

    Money() = default;
    static Money ofHundredths(qint64 hundredths) { return Money(hundredths); }

    // An amount from a JSON number or a plain decimal text ("12.50"), rounded half up to
    // hundredths from the shortest decimal form of the number. Missing, null, negative, not
    // a number or past kMaxUnits: the error names the key.
    static Result<Money, RecordError> fromJson(const QJsonValue &value, QLatin1StringView key);
    static Result<Money, RecordError> read(const QJsonObject &object, QLatin1StringView key);
    // The amount a decimal text writes ("0.30000000000000004" -> 0.30); none when it is no
    // plain non-negative decimal number within the bound.
    static std::optional<Money> fromDecimalText(const QString &text);

    qint64 hundredths() const { return m_hundredths; }
    bool isZero() const { return m_hundredths == 0; }
    // "12.50"
    QString text() const;
    // "12.50 €"
    QString withSign(const QString &currencyCode) const;
    // The sign of a currency code: "RUB" ₽, "USD" $, "EUR" €, "CNY" Ұ, any other ₽.
    static QString currencySign(const QString &currencyCode);

    friend bool operator==(const Money &, const Money &) = default;

private:
    explicit Money(qint64 hundredths)
        : m_hundredths(hundredths) {}

    qint64 m_hundredths = 0;
};

// A count the shop reads (an item's quantity): a whole number from 0 to Money::kMaxUnits.
Result<qint64, RecordError> readCount(const QJsonObject &object, QLatin1StringView key);
