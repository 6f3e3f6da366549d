#pragma once
// Reads the recording time out of a file name as cameras write it
// (20240517_143012, 2024-05-17 14.30.12, 2024-05-17-143012). Values are not
// validated: month 13 or hour 25 roll over into the next year or day, so a
// name that matches always gives a date-time; the form decides what to say.

#include <QDateTime>
#include <QString>

#include <optional>

class DateTimeParser {
public:
    // The first of the three forms that occurs anywhere in name, as local time;
    // the forms are tried in the order above, whatever their place in the name.
    static std::optional<QDateTime> parseDateTimeFromFileName(const QString &name);

    // Year, month, day, hours, minutes and seconds as calendar arithmetic reads
    // them: 0 or 13 as a month, 32 as a day, 24 or more as hours carry over.
    static QDateTime rolledOver(int year, int month, int day, int hours, int minutes, int seconds);
};
