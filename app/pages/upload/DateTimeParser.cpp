#include "DateTimeParser.h"

#include <QRegularExpression>

#include <array>

namespace {
namespace LORVANS_UNITY_ID {

// ASCII digits only: a name with other scripts' digits carries no camera time.
const std::array<QRegularExpression, 3> &patterns() {
    static const std::array<QRegularExpression, 3> list = {
        QRegularExpression(QStringLiteral("([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})")),
        QRegularExpression(
            QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2})\\.([0-9]{2})\\.([0-9]{2})")),
        QRegularExpression(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2})([0-9]{2})([0-9]{2})")),
    };
    return list;
}

} // namespace LORVANS_UNITY_ID
} // namespace

QDateTime DateTimeParser::rolledOver(int year, int month, int day, int hours, int minutes, int seconds) {
    // Qt has no year 0; counting from year 1 lands year 0 on 1 BC, as proleptic
    // calendars do.
    const QDate date = QDate(1, 1, 1).addYears(year - 1).addMonths(month - 1).addDays(day - 1);
    // Whole days first, then the time of day: adding seconds to local midnight would
    // shift the clock by an hour on a day the clocks change.
    const qint64 total = qint64(hours) * 3600 + qint64(minutes) * 60 + seconds;
    return QDateTime(date.addDays(total / 86400), QTime(0, 0).addSecs(int(total % 86400)), Qt::LocalTime);
}

std::optional<QDateTime> DateTimeParser::parseDateTimeFromFileName(const QString &name) {
    for (const QRegularExpression &pattern : LORVANS_UNITY_ID::patterns()) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        int v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = match.capturedView(i + 1).toInt();
        return rolledOver(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    return std::nullopt;
}
