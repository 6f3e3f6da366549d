#include "Money.h"

#include "JsonReader.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString amountRange() {
    return u"an amount from 0 to "_s + QString::number(Money::kMaxUnits);
}

} // namespace

std::optional<Money> Money::fromDecimalText(const QString &text) {
    // Digits, optionally a point and more digits: no sign, exponent, blanks or separators.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    const auto digitsOnly = [](QStringView part) {
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (whole.isEmpty() || !digitsOnly(whole) ||
        (point >= 0 && (fraction.isEmpty() || !digitsOnly(fraction))))
        return std::nullopt;
    // Leading zeros say nothing; past ten digits the amount is beyond any bound anyway.
    qsizetype first = 0;
    while (first < whole.size() - 1 && whole[first] == u'0')
        ++first;
    if (whole.size() - first > 10)
        return std::nullopt;
    qint64 units = 0;
    for (QChar c : whole.mid(first))
        units = units * 10 + (c.unicode() - u'0');
    const auto digit = [&](qsizetype i) { return i < fraction.size() ? fraction[i].unicode() - u'0' : 0; };
    qint64 hundredths = units * 100 + digit(0) * 10 + digit(1);
    // Half up: the third decimal alone decides, what follows it can only add.
    if (digit(2) >= 5)
        ++hundredths;
    if (hundredths > kMaxHundredths)
        return std::nullopt;
    return Money(hundredths);
}

Result<Money, RecordError> Money::fromJson(const QJsonValue &value, QLatin1StringView key) {
    const QString name(key);
    if (value.isUndefined())
        return Unexpected(RecordError(RecordError::Kind::Missing, name, amountRange(), QString()));
    std::optional<Money> money;
    QString found;
    if (value.isDouble()) {
        double number = value.toDouble();
        if (number == 0)
            number = 0; // -0 is no debt
        found = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // The shortest form that reads back as the same double is what the server wrote
        // (2.675, not 2.67499999999999982236431605997495353221893310546875).
        if (std::isfinite(number) && number >= 0 && number <= double(kMaxUnits) + 1)
            money = fromDecimalText(QString::number(number, 'f', QLocale::FloatingPointShortest));
    } else if (value.isString()) {
        found = u'"' + value.toString().left(40) + u'"';
        money = fromDecimalText(value.toString());
    } else {
        return Unexpected(
            RecordError(RecordError::Kind::WrongType, name, amountRange(), JsonReader::typeName(value)));
    }
    if (!money)
        return Unexpected(RecordError(RecordError::Kind::OutOfRange, name, amountRange(), found));
    return *money;
}

Result<Money, RecordError> Money::read(const QJsonObject &object, QLatin1StringView key) {
    return fromJson(object.value(key), key);
}

QString Money::text() const {
    return QString::number(m_hundredths / 100) + u'.' +
           QString::number(m_hundredths % 100).rightJustified(2, u'0');
}

QString Money::withSign(const QString &currencyCode) const {
    return text() + u' ' + currencySign(currencyCode);
}

QString Money::currencySign(const QString &currencyCode) {
    if (currencyCode == u"USD")
        return u"$"_s;
    if (currencyCode == u"EUR")
        return u"€"_s;
    if (currencyCode == u"CNY")
        return u"Ұ"_s;
    return u"₽"_s;
}

Result<qint64, RecordError> readCount(const QJsonObject &object, QLatin1StringView key) {
    JsonReader r(object);
    const qint64 count = r.integer(key);
    if (r.failed())
        return Unexpected(r.error());
    if (count < 0 || count > Money::kMaxUnits)
        return Unexpected(RecordError(RecordError::Kind::OutOfRange, QString(key),
                                      u"a count from 0 to "_s + QString::number(Money::kMaxUnits),
                                      QString::number(count)));
    return count;
}
