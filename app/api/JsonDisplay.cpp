/*
 * Turns a decoded JSON value into one line of text by walking it recursively: scalars become text
 * directly, while arrays and objects join the texts of their members. Numbers take two paths,
 * integers printed as plain digits and doubles through doubleDisplay. Nothing is quoted or
 * escaped, so the result is for reading and cannot be parsed back.
 */
#include "JsonDisplay.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <cmath>

namespace {

// Shortest text that reads back the same, always with a digit after the point;
// exponent form only for very large or very small magnitudes.
QString doubleDisplay(double d) {
    // NaN and the infinities have no digits or exponent for the steps below to split, so they
    // leave first.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero lies below 1e-6 and would otherwise take the exponent form; signbit is needed because
    // -0.0 compares equal to 0.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
        // A whole number comes without a point: 12 gives "12" and leaves as "12.0".
        if (!s.contains(u'.'))
            s += QStringLiteral(".0");
        return s;
    }
    // For 1.5e-7 the text is "1.5e-07": mantissa "1.5", sign "-", digits "07" cut to "7", giving
    // "1.5e-7". 1e21 gives "1.0e+21".
    const QString s = QString::number(d, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = s.indexOf(u'e');
    QString mantissa = s.left(e);
    if (!mantissa.contains(u'.'))
        mantissa += QStringLiteral(".0");
    QString exponent = s.mid(e + 1); // "+21", "-07"
    const QChar sign = exponent.at(0);
    exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'e' + sign + exponent;
}

} // namespace

QString jsonDisplay(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers keep their own type inside QJsonValue; only true doubles get a point.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        return doubleDisplay(value.toDouble());
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList items;
        const QJsonArray array = value.toArray();
        items.reserve(array.size());
        for (const QJsonValue &item : array)
            items << jsonDisplay(item);
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case QJsonValue::Object: {
        QStringList members;
        const QJsonObject object = value.toObject();
        members.reserve(object.size());
        // QJsonObject iterates in key order, so members appear sorted by key, not in the order
        // they were sent.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            members << it.key() + QStringLiteral(": ") + jsonDisplay(it.value());
        return u'{' + members.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}
