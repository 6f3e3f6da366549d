#pragma once
// The display form of a decoded JSON value, used in error messages, console
// lines and the error log: texts unchanged, containers without quotes,
// e.g. {"detail": "Invalid token."} reads "{detail: Invalid token.}".

#include <QString>

class QJsonValue;

QString jsonDisplay(const QJsonValue &value);
