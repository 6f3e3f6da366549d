/*
 * Strips every brace from the message, cuts the rest at commas and each piece at colons, and keeps
 * the pieces that give exactly two parts.
 */
#include "ParseError.h"

#include <QStringList>

namespace {

QVariant valueOf(const QString &text) {
    if (text == u"True")
        return true;
    if (text == u"False")
        return false;
    bool ok = false;
    // Integers are tried first, so 12 stays a qlonglong, while 1.5 or a number too large for
    // qlonglong falls through to double.
    if (const qlonglong n = text.toLongLong(&ok); ok)
        return n;
    if (const double d = text.toDouble(&ok); ok)
        return d;
    return QString(text).remove(u'"');
}

} // namespace

ParseError::ParseError(const QString &message) {
    QString text = message;
    text.remove(u'{').remove(u'}');
    const QStringList pieces = text.split(u',');
    for (const QString &piece : pieces) {
        const QStringList parts = piece.trimmed().split(u':');
        if (parts.size() != 2)
            continue;
        m_values.insert(parts[0].trimmed(), valueOf(parts[1].trimmed()));
    }
}

QString ParseError::info() const {
    const QVariant info = m_values.value(QStringLiteral("info"));
    return info.isValid() ? info.toString() : QString();
}
