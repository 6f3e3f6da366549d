#include "DecimalText.h"

#include <QLocale>

QString decimalText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool plain =
        !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i');
    if (plain)
        text += QStringLiteral(".0");
    return text;
}
