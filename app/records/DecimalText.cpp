/*
 * Converts between doubles and their texts, with the shortest digits that keep the value.
 */
#include "DecimalText.h"

#include <QLocale>

#include <cmath>

QString decimalText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponents, nan and inf must stay bare: 1e+30 contains an e, and "1e+30.0" would not read
    // back.
    const bool plain =
        !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i');
    if (plain)
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> readDecimal(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
