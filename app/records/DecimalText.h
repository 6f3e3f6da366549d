#pragma once
// Numbers written the way the server and the forms expect them.

#include <QString>
#include <optional>

// The shortest decimal text that reads back as the same double, keeping at least one
// fractional digit for whole numbers: 23.97 -> "23.97", 24 -> "24.0", 55.75291 -> "55.75291".
QString decimalText(double value);

// The number a text writes, when it is a finite decimal number ("nan" and "inf" read as
// numbers but are none); no value otherwise.
std::optional<double> readDecimal(const QString &text);
