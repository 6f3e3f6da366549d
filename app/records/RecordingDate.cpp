#include "RecordingDate.h"

#include "common/Log.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

QString recordingDateText(const QString &utcText) {
    // Matched by hand rather than through QDateTime::fromString, which reads in the local zone
    // and refuses a time that falls into that zone's daylight-saving gap.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z")));
    const QRegularExpressionMatch m = pattern.match(utcText);
    QDate date;
    QTime time;
    if (m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    }
    if (!date.isValid() || !time.isValid()) {
        qCWarning(lcRecords,
                  "Ошибка при парсинге даты: \"%s\" is not a date-time of the form yyyy-MM-ddTHH:mm:ssZ",
                  qUtf8Printable(utcText));
        return {};
    }
    return date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + time.toString(QStringLiteral("HH:mm"));
}
