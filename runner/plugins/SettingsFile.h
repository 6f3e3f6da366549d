#pragma once
// The per-user settings file's contents as the store keeps them. The file is outside
// input: another program, a crash mid-write or a hand edit may have left anything in it.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The text values of the keys secret() refuses; nothing when the bytes are not a JSON
// object. Values of any other type are dropped.
std::optional<QJsonObject> readSettingsFile(const QByteArray &bytes, bool (*secret)(const QString &key));
