// Reading the recording time out of file names.

#include "TestMain.h"
#include "pages/upload/DateTimeParser.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds file names to DateTimeParser::parseDateTimeFromFileName and checks the optional date-time
// that comes back. A table pairs names with the expected text, and one test body serves both kinds
// of row: an empty expectation demands no result, while a filled one demands a valid local
// date-time that formats to that text. Two further tests cover what the table leaves out: year 0,
// and a day on which the clocks change, for which the time zone of the process is set and then
// removed.
class DateTimeParserTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the function without the _data suffix once per row, so the column names and
    // types here must match its QFETCH lines.
    void readsTheFirstFormThatOccurs_data() {
        QTest::addColumn<QString>("name");
        // Empty: no date-time expected.
        QTest::addColumn<QString>("expected");

        QTest::newRow("underscore form") << u"20240517_143012.mp4"_s << u"2024-05-17 14:30:12"_s;
        QTest::newRow("blank and dots form") << u"2024-05-17 14.30.12.mov"_s << u"2024-05-17 14:30:12"_s;
        QTest::newRow("dashes form") << u"2024-05-17-143012.mp4"_s << u"2024-05-17 14:30:12"_s;
        QTest::newRow("inside a longer name")
            << u"GX01_VID_20231231_235959_front.MP4"_s << u"2023-12-31 23:59:59"_s;
        // The eight digits just before the underscore and the six just after it count; the 99 at
        // either end is left out.
        QTest::newRow("digits run on around it") << u"9920240517_14301299"_s << u"2024-05-17 14:30:12"_s;
        // The first form wins even when another form stands earlier in the name.
        QTest::newRow("first form beats an earlier second")
            << u"2021-01-02 03.04.05 then 20240517_143012"_s << u"2024-05-17 14:30:12"_s;
        QTest::newRow("second form beats the third")
            << u"2021-01-02-030405 2024-05-17 14.30.12"_s << u"2024-05-17 14:30:12"_s;
        QTest::newRow("full path with blanks and Cyrillic")
            << u"/home/Пётр/Мои видео/поездка 2024-05-17 14.30.12 (копия).mp4"_s << u"2024-05-17 14:30:12"_s;
        // Out-of-range values carry over as calendar arithmetic does.
        QTest::newRow("month 13 is January next year") << u"20241317_143012"_s << u"2025-01-17 14:30:12"_s;
        QTest::newRow("month 00 is December before") << u"20240017_143012"_s << u"2023-12-17 14:30:12"_s;
        QTest::newRow("day 00 is the last of the month before")
            << u"20240300_000000"_s << u"2024-02-29 00:00:00"_s;
        // February 2023 has 28 days, so day 30 runs two days over, to March 2.
        QTest::newRow("February 30 in a common year") << u"20230230_120000"_s << u"2023-03-02 12:00:00"_s;
        QTest::newRow("hour 24 is the next midnight") << u"20241231_240000"_s << u"2025-01-01 00:00:00"_s;
        // 99 hours are 4 days and 3 hours; 99 minutes add 1:39:00 and 99 seconds add 0:01:39,
        // which makes 04:40:39 on January 5.
        QTest::newRow("99:99:99 carries into the days") << u"20240101_999999"_s << u"2024-01-05 04:40:39"_s;
        QTest::newRow("seconds 60") << u"2024-05-17-235960"_s << u"2024-05-18 00:00:00"_s;
        QTest::newRow("far future is kept") << u"99991231_000000"_s << u"9999-12-31 00:00:00"_s;
        QTest::newRow("long before 1990 is kept") << u"18500101_000000"_s << u"1850-01-01 00:00:00"_s;

        QTest::newRow("no date") << u"clip.mp4"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("date without time") << u"2024-05-17.mp4"_s << QString();
        QTest::newRow("one digit short") << u"20240517_14301.mp4"_s << QString();
        QTest::newRow("colons are not a form") << u"2024-05-17 14:30:12"_s << QString();
        QTest::newRow("other forms' separators mixed") << u"2024-05-17_143012"_s << QString();
        // Only ASCII digits: Arabic-Indic digits are not a camera's.
        QTest::newRow("other scripts' digits") << u"٢٠٢٤٠٥١٧_١٤٣٠١٢"_s << QString();
    }
    void readsTheFirstFormThatOccurs() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const std::optional<QDateTime> got = DateTimeParser::parseDateTimeFromFileName(name);
        if (expected.isEmpty()) {
            QVERIFY2(!got, qPrintable(got ? got->toString(Qt::ISODate) : QString()));
            return;
        }
        // A failed check returns from the function, so the lines below dereference a filled
        // optional.
        QVERIFY(got);
        QVERIFY(got->isValid());
        QCOMPARE(got->timeSpec(), Qt::LocalTime);
        QCOMPARE(got->toString(u"yyyy-MM-dd HH:mm:ss"_s), expected);
    }

    void yearZeroIsStillADate() {
        // Qt has no year 0; the name still gives a date (1 BC), never an invalid one.
        const std::optional<QDateTime> got = DateTimeParser::parseDateTimeFromFileName(u"00000101_000000"_s);
        QVERIFY(got && got->isValid());
        QCOMPARE(got->date(), QDate(-1, 1, 1));
    }

    void theClockIsKeptOnADayTheClocksChange() {
        // Whole days then the time of day: a time on a changeover day reads as written,
        // not shifted by the hour the clocks moved.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Berlin went from 02:00 to 03:00 that night, so adding 14:30:12 to midnight as elapsed
        // time would read 15:30:12.
        const std::optional<QDateTime> got = DateTimeParser::parseDateTimeFromFileName(u"20240331_143012"_s);
        QVERIFY(got);
        QCOMPARE(got->time(), QTime(14, 30, 12));
        QCOMPARE(got->date(), QDate(2024, 3, 31));
        // TZ belongs to the whole process, so it is taken out again and the C library told to
        // reread it.
        qunsetenv("TZ");
        tzset();
    }
};

LORVANS_TEST_MAIN(DateTimeParserTest)
#include "tst_datetimeparser.moc"
