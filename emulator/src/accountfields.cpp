/*
 * Checks usernames and email addresses against fixed patterns and masks an address for display,
 * with no state beyond the patterns, each compiled once.
 */
#include "accountfields.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace accountfields {

bool validUsername(const QString &username) {
    static const QRegularExpression pattern(u"^[\\w.@+-]{1,150}$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(username).hasMatch();
}

bool validEmail(const QString &email) {
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

QString maskedEmail(const QString &email) {
    const qsizetype at = email.lastIndexOf(u'@');
    if (at <= 0)
        return u"***"_s;
    const QString local = email.left(at);
    // Up to three characters before the @ show one, longer texts show two: "bob" becomes "b***",
    // "demo" becomes "de***".
    return local.left(local.size() > 3 ? 2 : 1) + u"***"_s + email.mid(at);
}

} // namespace accountfields
