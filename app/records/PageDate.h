#pragma once
// The date of a static page: an ISO 8601 text read into a date and time, kept with
// whether the text carried a zone (then it is held in UTC, as the page shows it).

#include <QDateTime>
#include <QString>
#include <optional>

class QLocale;

class PageDate {
public:
    // "2024-05-01", "2024-05-01T08:30:00", "2024-05-01 08:30:00.123456+03:00", "...Z";
    // nothing for any other text or an impossible date.
    static std::optional<PageDate> parse(const QString &text);

    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    bool hasZone() const { return m_utc; }

    // "2024-05-01 08:30:00.000Z" (the "Z" only when the text carried a zone).
    QString displayText() const;
    // For a reader: the date and time in the locale's own form ("Wednesday, May 1, 2024
    // 8:30 AM", "среда, 1 мая 2024 г. 8:30"), a zoned time in the reader's time zone, and
    // the date alone when the text carried neither a time nor a zone.
    QString localText(const QLocale &locale) const;
    // "2024-05-01T08:30:00.000Z", read back by parse to the same value.
    QString isoText() const;

    friend bool operator==(const PageDate &, const PageDate &) = default;

private:
    QDate m_date;
    QTime m_time{0, 0};
    bool m_utc = false;
};
