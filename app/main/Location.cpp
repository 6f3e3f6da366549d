/*
 * Splits a navigation text into a decoded path and a query and joins them again; an empty path
 * becomes "/".
 */
#include "Location.h"

#include <QUrl>

Location Location::parse(const QString &text) {
    const QUrl url(text.isEmpty() ? QStringLiteral("/") : text, QUrl::TolerantMode);
    Location l;
    l.path = url.path(QUrl::FullyDecoded);
    if (l.path.isEmpty())
        l.path = QStringLiteral("/");
    // Kept encoded so that an escaped "&" inside a value does not split it; param() decodes the
    // value.
    l.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    return l;
}

QString Location::toString() const {
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + u'?' + q;
}

std::optional<QString> Location::param(const QString &key) const {
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}
