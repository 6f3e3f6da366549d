#pragma once
// Reads a recording's date and time out of a file name, as cameras write them.

#include <QDateTime>
#include <QString>
#include <optional>

namespace DateTimeParser {
// The first of "20240517_143012", "2024-05-17 14.30.12", "2024-05-17-143012" found anywhere
// in the name, as local time; values out of range roll over as the calendar does.
std::optional<QDateTime> parseDateTimeFromFileName(const QString &name);
} // namespace DateTimeParser
