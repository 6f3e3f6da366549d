#include "DateTimeParser.h"

#include <QRegularExpression>

namespace DateTimeParser {

std::optional<QDateTime> parseDateTimeFromFileName(const QString &name) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})")),
        QRegularExpression(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2})\\.(\\d{2})\\.(\\d{2})")),
        QRegularExpression(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})-(\\d{2})(\\d{2})(\\d{2})")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const auto part = [&match](int i) { return match.captured(i).toInt(); };
        // Built by adding, so a month 13 or an hour 25 rolls over instead of failing.
        const QDate date = QDate(part(1), 1, 1).addMonths(part(2) - 1).addDays(part(3) - 1);
        const qint64 seconds = qint64(part(4)) * 3600 + part(5) * 60 + part(6);
        return QDateTime(date, QTime(0, 0)).addSecs(seconds);
    }
    return std::nullopt;
}

} // namespace DateTimeParser
