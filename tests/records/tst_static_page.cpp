// A static page answer: read, its date in every ISO 8601 form the server may send,
// refused when a key is missing or of another type, and written back.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/StaticPageData.h"

#include <QTest>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Parses GetStaticPageResponse from a fixture loaded once into m_page, then from copies with one
// value changed. The date gets the closest look: each accepted form is compared by its display
// text, written to JSON, read again and compared once more. Rows with an empty expected text take
// the other path and must be refused with the path of the date.
class TestStaticPage : public QObject {
    Q_OBJECT

    QJsonObject m_page;

private slots:
    void initTestCase() { m_page = fixture(u"static_page.json"_s); }

    void readsPage() {
        const auto answer = GetStaticPageResponse::fromJson(m_page);
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->log(), QString());
        // info is kept as a JSON value here, not as text, so it is compared with a QJsonValue.
        QCOMPARE(answer->info(), QJsonValue(u"ok"_s));
        const StaticPageData page = answer->data();
        QCOMPARE(page.id(), 11);
        QCOMPARE(page.title(), u"Terms of Service"_s);
        QVERIFY(page.text().startsWith(u"<h2>1. Terms</h2>"_s));
        QCOMPARE(page.type(), u"terms"_s);
        QCOMPARE(page.dt().displayText(), u"2024-04-15 09:00:00.000Z"_s);
    }

    // The type may come as text or as a number and is handed out as text, so 3 becomes "3". It may
    // also be absent, which gives an empty string and no refusal.
    void typeIsKeptInItsTextForm_data() {
        QTest::addColumn<QJsonValue>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QJsonValue(u"offer"_s) << u"offer"_s;
        QTest::newRow("number") << QJsonValue(3) << u"3"_s;
        QTest::newRow("absent") << removed << QString();
    }
    void typeIsKeptInItsTextForm() {
        QFETCH(QJsonValue, type);
        QFETCH(QString, text);
        const auto answer = GetStaticPageResponse::fromJson(withValue(m_page, u"data.type"_s, type));
        QVERIFY(answer);
        QCOMPARE(answer->data().type(), text);
    }

    // Times with a zone are shown in UTC with a Z, times without one as they were written and with
    // no Z. Seconds and three digits of milliseconds are always filled in.
    void dates_data() {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("shown"); // empty: refused
        QTest::newRow("utc") << u"2024-05-01T08:30:00Z"_s << u"2024-05-01 08:30:00.000Z"_s;
        QTest::newRow("lower z") << u"2024-05-01T08:30:00z"_s << u"2024-05-01 08:30:00.000Z"_s;
        // Only milliseconds are kept, so .123456 shows as .123.
        QTest::newRow("fraction") << u"2024-05-01T08:30:00.123456Z"_s << u"2024-05-01 08:30:00.123Z"_s;
        // The fraction is a part of a second, not a count of milliseconds: .5 is 500 ms, not 5.
        QTest::newRow("short fraction") << u"2024-05-01T08:30:00.5Z"_s << u"2024-05-01 08:30:00.500Z"_s;
        // The offset is subtracted: 01:30 minus 3 hours is 22:30 on the day before, which also
        // moves the month back to April.
        QTest::newRow("offset to utc") << u"2024-05-01T01:30:00+03:00"_s << u"2024-04-30 22:30:00.000Z"_s;
        // Subtracting a negative offset adds it: 22:00 plus 2:30 is 00:30 of the next day, here in
        // the next year. The offset has no colon.
        QTest::newRow("negative offset") << u"2024-12-31T22:00:00-0230"_s << u"2025-01-01 00:30:00.000Z"_s;
        QTest::newRow("hour offset") << u"2024-05-01T08:30:00+01"_s << u"2024-05-01 07:30:00.000Z"_s;
        QTest::newRow("no zone") << u"2024-05-01T08:30:00"_s << u"2024-05-01 08:30:00.000"_s;
        QTest::newRow("blank separator") << u"2024-05-01 08:30:00"_s << u"2024-05-01 08:30:00.000"_s;
        QTest::newRow("no seconds") << u"2024-05-01T08:30"_s << u"2024-05-01 08:30:00.000"_s;
        QTest::newRow("date only") << u"2024-05-01"_s << u"2024-05-01 00:00:00.000"_s;
        // Zoneless times are not read in the local zone, so a daylight-saving gap is no gap.
        QTest::newRow("spring gap") << u"2024-03-31T02:30:00"_s << u"2024-03-31 02:30:00.000"_s;
        QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_s << u"2024-02-29 00:00:00.000Z"_s;
        // 2023 has no 29 February, and the date must not roll over to 1 March.
        QTest::newRow("not a leap year") << u"2023-02-29T00:00:00Z"_s << QString();
        QTest::newRow("month 13") << u"2024-13-01T00:00:00Z"_s << QString();
        // Hour 24 is refused as well, not taken as midnight of the next day.
        QTest::newRow("hour 24") << u"2024-05-01T24:00:00Z"_s << QString();
        QTest::newRow("offset hour 24") << u"2024-05-01T08:00:00+24:00"_s << QString();
        QTest::newRow("words") << u"yesterday"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // The whole text has to be a date; a good beginning is not enough.
        QTest::newRow("trailing text") << u"2024-05-01T08:30:00Z and more"_s << QString();
        QTest::newRow("day first") << u"01.05.2024 08:30"_s << QString();
    }
    void dates() {
        QFETCH(QString, dt);
        QFETCH(QString, shown);
        const auto answer = GetStaticPageResponse::fromJson(withValue(m_page, u"data.dt"_s, dt));
        // The return matters: on a refused answer there is no value for the checks below.
        if (shown.isEmpty()) {
            QVERIFY(!answer);
            QCOMPARE(answer.error().path(), u"data.dt"_s);
            return;
        }
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->data().dt().displayText(), shown);
        // Written back and read again, the date is the same.
        const auto again = GetStaticPageResponse::fromJson(answer->toJson());
        QVERIFY(again);
        // If reading kept more of the time than toJson() writes, such as the digits after .123,
        // the two dates would differ here.
        QCOMPARE(again->data().dt(), answer->data().dt());
    }

    void writesItselfBack() {
        const auto answer = GetStaticPageResponse::fromJson(m_page);
        QVERIFY(answer);
        const QJsonObject json = answer->toJson();
        QCOMPARE(json.value(u"info"_s), QJsonValue(u"ok"_s));
        const QJsonObject data = json.value(u"data"_s).toObject();
        // The JSON form has a T between date and time, where displayText() has a blank.
        QCOMPARE(data.value(u"dt"_s), QJsonValue(u"2024-04-15T09:00:00.000Z"_s));
        QCOMPARE(data.value(u"id"_s), QJsonValue(11));
        QCOMPARE(data.value(u"type"_s), QJsonValue(u"terms"_s));
        const auto again = GetStaticPageResponse::fromJson(json);
        QVERIFY(again);
        QCOMPARE(*again, *answer);
    }

    // There is no row for data.type, which may be text, a number or absent.
    void refusesBrokenPage_data() {
        addRefusedColumns();
        addRefusedRow(u"log"_s, removed, Kind::Missing);
        addRefusedRow(u"data"_s, removed, Kind::Missing);
        addRefusedRow(u"data"_s, u"page"_s, Kind::WrongType);
        addRefusedRow(u"data.id"_s, u"11"_s, Kind::WrongType);
        addRefusedRow(u"data.id"_s, 1.5, Kind::NotInteger);
        addRefusedRow(u"data.title"_s, removed, Kind::Missing);
        addRefusedRow(u"data.title"_s, QJsonValue(), Kind::WrongType);
        addRefusedRow(u"data.text"_s, removed, Kind::Missing);
        addRefusedRow(u"data.text"_s, QJsonArray{u"<p>"_s}, Kind::WrongType);
        addRefusedRow(u"data.dt"_s, removed, Kind::Missing);
        // A number is not taken as a date, whatever its value.
        addRefusedRow(u"data.dt"_s, 1714552200, Kind::WrongType);
        // Text that is no date is reported as WrongType too, so the kind alone does not tell it
        // from a number.
        addRefusedRow(u"data.dt"_s, u"1 May 2024"_s, Kind::WrongType);
    }
    void refusesBrokenPage() { verifyRefused<GetStaticPageResponse>(m_page); }
};

LORVANS_TEST_GUILESS_MAIN(TestStaticPage)
#include "tst_static_page.moc"
