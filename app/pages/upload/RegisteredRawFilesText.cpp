/*
 * Turns the path list into compact JSON array text and back. Broken text parses to a null
 * document, whose array() is empty, so the loop adds nothing.
 */
#include "RegisteredRawFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace RegisteredRawFiles {

QStringList pathsOf(const QString &stored) {
    QStringList paths;
    for (const QJsonValue &v : QJsonDocument::fromJson(stored.toUtf8()).array())
        if (v.isString() && !v.toString().isEmpty())
            paths << v.toString();
    return paths;
}

QString storedText(const QStringList &paths) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

} // namespace RegisteredRawFiles
