/*
 * Parses the bytes of a settings file into a JSON object, filtering its entries by type and key.
 */
#include "SettingsFile.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<QJsonObject> readSettingsFile(const QByteArray &bytes, bool (*secret)(const QString &key)) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QJsonObject values;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        // Unwanted entries are skipped without failing the rest: with "token" secret,
        // {"token":"x","a":"1","n":2} yields only a.
        if (it.value().isString() && !secret(it.key()))
            values.insert(it.key(), it.value());
    }
    return values;
}
