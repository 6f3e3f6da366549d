/*
 * Parses an ISO 8601 text into a date and time and writes it back in several forms. The zone is
 * dealt with once, in parse: a zoned value is shifted to UTC and flagged, a zoneless one is kept
 * as written. The text methods depend on that flag, either to append "Z" or to decide whether to
 * convert to local time.
 */
#include "PageDate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

std::optional<PageDate> PageDate::parse(const QString &text) {
    // Matched by hand: QDateTime::fromString reads a zoneless time in the local zone and
    // refuses one that falls into that zone's daylight-saving gap.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?"
                       "(Z|z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?")));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    PageDate out;
    // The pattern checks digits only, so "2024-02-30" gets this far and is refused as an invalid
    // date.
    out.m_date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!out.m_date.isValid())
        return std::nullopt;
    if (m.capturedLength(4)) {
        // Digits past the milliseconds are dropped, as the page shows milliseconds.
        const int ms = m.capturedLength(7) ? m.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
        // Missing seconds capture an empty text, which toInt reads as 0. The fraction is padded on
        // the right, so ".5" means 500 ms, not 5.
        out.m_time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        if (!out.m_time.isValid())
            return std::nullopt;
    }
    if (m.capturedLength(8)) {
        int offset = 0;
        // With "Z" the sign group is empty and the offset stays 0.
        if (m.capturedLength(9)) {
            const int hours = m.captured(10).toInt();
            const int minutes = m.captured(11).toInt();
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            // The sign covers hours and minutes together: "-03:30" gives (3 * 60 + 30) * 60 * -1 =
            // -12600 seconds.
            offset = (hours * 60 + minutes) * 60 * (m.captured(9) == u"-" ? -1 : 1);
        }
        // The shift can cross midnight, so the date is replaced along with the time: 2024-05-01
        // 01:00+03:00 becomes 2024-04-30 22:00.
        const QDateTime utc = QDateTime(out.m_date, out.m_time, QTimeZone(offset)).toUTC();
        out.m_date = utc.date();
        out.m_time = utc.time();
        out.m_utc = true;
    }
    return out;
}

QString PageDate::displayText() const {
    return m_date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           m_time.toString(QStringLiteral("HH:mm:ss.zzz")) + (m_utc ? QStringLiteral("Z") : QString());
}

QString PageDate::localText(const QLocale &locale) const {
    // A zoned midnight is not shortened to a date, since it may be another time of day, or another
    // day, for the reader.
    if (!m_utc && m_time == QTime(0, 0))
        return locale.toString(m_date, QLocale::LongFormat);
    // A zoneless time is shown as it stands (made local, it could fall into a DST gap).
    QDate date = m_date;
    QTime time = m_time;
    if (m_utc) {
        const QDateTime local = QDateTime(m_date, m_time, QTimeZone::utc()).toLocalTime();
        date = local.date();
        time = local.time();
    }
    return locale.toString(date, QLocale::LongFormat) + u' ' + locale.toString(time, QLocale::ShortFormat);
}

QString PageDate::isoText() const {
    return m_date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           m_time.toString(QStringLiteral("HH:mm:ss.zzz")) + (m_utc ? QStringLiteral("Z") : QString());
}
