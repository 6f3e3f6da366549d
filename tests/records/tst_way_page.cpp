// The way page answer: the full way record, its nested records and the viewer's state.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "generated/S.h"
#include "records/WayPageAnswer.h"

#include <QRegularExpression>
#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Parses WayPageAnswer from two fixtures, a full one and the smallest accepted one, and from
// copies of the full one with values changed or removed. initTestCase() sets the time zone and the
// language before it loads them, since the date tests rely on that zone. The tests check the
// values read, the defaults for absent keys, the text shown for the recording date, and which key
// an error names when an answer is refused.
class TestWayPage : public QObject {
    Q_OBJECT

private:
    QJsonObject m_full;
    QJsonObject m_minimal;

    // Gives the way itself to tests that look at a single property. QVERIFY cannot be used here,
    // as it returns from the function without a value, so a refusal is logged with its reason and
    // an empty DriveModel is returned.
    static DriveModel wayWith(const QJsonObject &answer) {
        const auto page = WayPageAnswer::fromJson(answer);
        if (!page)
            qWarning("refused: %s", qUtf8Printable(page.error().message()));
        return page ? page->data() : DriveModel();
    }

private slots:
    void initTestCase() {
        // The recording date must not depend on the viewer's zone; this one has a
        // daylight-saving gap at 02:00 on 2024-03-10 and is far from UTC.
        qputenv("TZ", "America/New_York");
        // Has the C library take over the new TZ; it must follow qputenv and come before any date
        // is read.
        tzset();
        S::load(QStringLiteral("en"));
        m_full = fixture(QStringLiteral("way_page.json"));
        m_minimal = fixture(QStringLiteral("way_page_minimal.json"));
    }

    void readsFullAnswer() {
        const auto page = WayPageAnswer::fromJson(m_full);
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        const DriveModel way = page->data();

        QCOMPARE(way.dateRecord(), QStringLiteral("01.05.2024 08:30"));
        QCOMPARE(way.user().id(), QStringLiteral("42"));
        QCOMPARE(way.user().name(), QStringLiteral("Ivan Petrov"));
        // preview() and raw() are optional, so each is checked before it is dereferenced. A failed
        // check leaves the slot.
        QVERIFY(way.preview());
        QCOMPARE(way.preview()->file(), QStringLiteral("https://media.lorvans.test/previews/7c9e6679.webm"));

        QVERIFY(way.raw());
        QCOMPARE(way.raw()->size(), 2);
        QCOMPARE(way.raw()->at(0).info(), QStringLiteral("Front camera, H.265 10-bit"));
        QCOMPARE(way.raw()->at(0).localLink(), QStringLiteral("D:/drives/raw/front_0830.mov"));
        QCOMPARE(way.raw()->at(1).info(), std::nullopt);
        QCOMPARE(way.raw()->at(1).localLink(), QStringLiteral("-"));

        QCOMPARE(way.typeContent(), Tag(QStringLiteral("Video"), Tag::ContentType));
        QCOMPARE(way.geo(), QStringLiteral("POINT (37.6173 55.7558)"));
        QCOMPARE(way.street(), QStringLiteral("Tverskaya St, Moscow"));
        QCOMPARE(way.time(), QStringLiteral("12:41"));

        QStringList names;
        QList<qint64> kinds;
        // Names and kinds are gathered into two lists, so a failure shows which of them went wrong
        // and at which index, and the order of the tags is checked as well.
        for (const Tag &tag : way.tags()) {
            names << tag.name();
            kinds << tag.type();
        }
        QCOMPARE(names, (QStringList{"Video", "Morning", "Sunny", "City", "Spring", "29.97", "140", "4K"}));
        // Kind 6, the street, is not among the tags; the street is read through street() instead.
        QCOMPARE(kinds, (QList<qint64>{0, 1, 2, 3, 4, 5, 7, 8}));

        QCOMPARE(way.task(), QStringLiteral("Drive along the main street at 40 km/h"));
        QCOMPARE(way.extra(), QStringLiteral("Light traffic"));
        QCOMPARE(way.comment(), QStringLiteral("Original files on the NAS"));
        QCOMPARE(way.priceRub(), QStringLiteral("1500.00"));
        QCOMPARE(way.priceUsd(), QStringLiteral("17.00"));
        QCOMPARE(way.paymentStatus(), 1);
        // Follows from the payment status of 1 checked above; tellsForSale() tries the other
        // values.
        QVERIFY(way.isForSale());
        QVERIFY(!way.isPurchased());

        // These two are optional, so they are compared with true. QVERIFY would only ask whether a
        // value is held and would pass for a held false.
        QCOMPARE(page->inProject(), true);
        QCOMPARE(page->auth(), true);
        QVERIFY(page->user());
        QCOMPARE(page->user()->country(), QStringLiteral("RU"));
        QVERIFY(page->staff());
        QVERIFY(page->checkCartItem());
        QCOMPARE(page->countCartItems(), 3);
    }

    void appliesDefaultsToSmallestAnswer() {
        const auto page = WayPageAnswer::fromJson(m_minimal);
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        const DriveModel way = page->data();

        // Some absent values become a placeholder text, "-" or "-- --", and others nullopt. A
        // caller cannot find a missing street, time or date by testing for an empty string.
        QCOMPARE(way.dateRecord(), QStringLiteral("-- --"));
        QCOMPARE(way.preview(), std::nullopt);
        QCOMPARE(way.raw(), std::nullopt);
        QCOMPARE(way.typeContent(), std::nullopt);
        QCOMPARE(way.geo(), std::nullopt);
        QCOMPARE(way.street(), QStringLiteral("-"));
        QCOMPARE(way.time(), QStringLiteral("-- --"));
        QVERIFY(way.tags().isEmpty());
        QCOMPARE(way.task(), std::nullopt);
        QCOMPARE(way.extra(), std::nullopt);
        QCOMPARE(way.comment(), std::nullopt);
        QCOMPARE(way.priceRub(), std::nullopt);
        QCOMPARE(way.priceUsd(), std::nullopt);
        // An absent payment status counts as 0, which is not for sale.
        QCOMPARE(way.paymentStatus(), 0);
        QVERIFY(!way.isForSale());
        QVERIFY(!way.isPurchased());

        // Absent is kept apart from false for these two, while staff and the cart check below
        // simply become false and the cart count 0.
        QCOMPARE(page->inProject(), std::nullopt);
        QCOMPARE(page->auth(), std::nullopt);
        QCOMPARE(page->user(), std::nullopt);
        QVERIFY(!page->staff());
        QVERIFY(!page->checkCartItem());
        QCOMPARE(page->countCartItems(), 0);
    }

    // null stands for absent in every optional key.
    void readsNullOptionalsAsAbsent() {
        // Works on a copy: each optional key of the full answer is set to null, and the result
        // must equal the smallest answer. That holds only while the two fixtures agree in their
        // required values, and while a new optional key of the full fixture is added to one of the
        // lists below.
        QJsonObject answer = m_full;
        for (const char *key : {"bAppend", "auth", "user", "staff", "check_cartItem", "count_cart_items"})
            answer.insert(QLatin1StringView(key), QJsonValue());
        for (const char *key :
             {"date_record", "preview", "raw", "typeContent", "geo", "street", "framerate", "height", "time",
              "task", "extra", "comment", "price_rub", "price_usd", "paymentStatus", "is_purchased"})
            answer = withValue(answer, QStringLiteral("data.") + QLatin1StringView(key), QJsonValue());
        // The tags are required and may not be null, so they are emptied with an empty array
        // instead.
        answer = withValue(answer, QStringLiteral("data.tags"), QJsonArray());

        const auto page = WayPageAnswer::fromJson(answer);
        const auto minimal = WayPageAnswer::fromJson(m_minimal);
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        QVERIFY(minimal);
        QVERIFY(*page == *minimal);
    }

    // There are three outcomes: a readable date is shown as day.month.year with hours and minutes,
    // an absent or null one as "-- --", and an unreadable text as an empty string with a warning
    // in the log.
    void showsRecordingDate_data() {
        QTest::addColumn<QJsonValue>("dateRecord");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("logsError");

        QTest::newRow("morning") << QJsonValue("2024-05-01T08:30:00Z") << "01.05.2024 08:30" << false;
        QTest::newRow("late evening stays on its day")
            << QJsonValue("2024-05-01T23:30:00Z") << "01.05.2024 23:30" << false;
        // On that day New York clocks jump from 02:00 to 03:00, so 02:30 does not exist there.
        // Reading the value as local time could not give back 02:30.
        QTest::newRow("inside the local DST gap")
            << QJsonValue("2024-03-10T02:30:00Z") << "10.03.2024 02:30" << false;
        // Read in the local zone, five hours behind UTC, this would be 19:05 on 28 February. The
        // 59 seconds are cut off, not rounded up to 00:06.
        QTest::newRow("leap day") << QJsonValue("2024-02-29T00:05:59Z") << "29.02.2024 00:05" << false;
        QTest::newRow("absent") << removed << "-- --" << false;
        QTest::newRow("null") << QJsonValue() << "-- --" << false;
        // This is the order used for display, not the one accepted as input.
        QTest::newRow("date only") << QJsonValue("01.05.2024") << "" << true;
        // The closing Z is required here, whereas a static page also takes dates without a zone.
        QTest::newRow("no zone letter") << QJsonValue("2024-05-01T08:30:00") << "" << true;
        QTest::newRow("no such day") << QJsonValue("2023-02-29T08:30:00Z") << "" << true;
        QTest::newRow("no such hour") << QJsonValue("2024-05-01T24:00:00Z") << "" << true;
        // A pattern that ends in $ would let this through, because $ also matches before a final
        // line break.
        QTest::newRow("trailing line break") << QJsonValue("2024-05-01T08:30:00Z\n") << "" << true;
        // Empty text is not the same as absent: it is an unreadable date and is logged, while null
        // quietly gives the dashes.
        QTest::newRow("empty") << QJsonValue("") << "" << true;
    }

    void showsRecordingDate() {
        QFETCH(QJsonValue, dateRecord);
        QFETCH(QString, shown);
        QFETCH(bool, logsError);

        // Must be set up before the way is read, because it applies to a message still to come. It
        // also makes the warning a requirement: Qt Test fails the row if no such message appears.
        // Rows without an error set nothing up.
        if (logsError)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Ошибка при парсинге даты: ")));
        const auto page =
            WayPageAnswer::fromJson(withValue(m_full, QStringLiteral("data.date_record"), dateRecord));
        // Only the date is lost when its text cannot be read; the rest of the way must still be
        // shown.
        QVERIFY2(page, "a date that cannot be read must not refuse the way");
        QCOMPARE(page->data().dateRecord(), shown);
    }

    // For sale means a status of exactly 1. Testing for non-zero would wrongly offer 2 and -1.
    void tellsForSale_data() {
        QTest::addColumn<QJsonValue>("paymentStatus");
        QTest::addColumn<bool>("forSale");

        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("2 is not for sale") << QJsonValue(2) << false;
        // JSON has one number type, so 1.0 is a whole number and passes where 1.5 is refused.
        QTest::newRow("1.0 reads as 1") << parsedValue("1.0") << true;
        QTest::newRow("-1") << QJsonValue(-1) << false;
    }

    void tellsForSale() {
        QFETCH(QJsonValue, paymentStatus);
        QFETCH(bool, forSale);
        QCOMPARE(wayWith(withValue(m_full, QStringLiteral("data.paymentStatus"), paymentStatus)).isForSale(),
                 forSale);
    }

    // Each row breaks one key of the full answer, at the top level, inside a nested record or in
    // an array element counted from 0.
    void refusesBrokenAnswer_data() {
        addRefusedColumns();
        addRefusedRow("log", removed, Kind::Missing);
        addRefusedRow("info", 5, Kind::WrongType);
        addRefusedRow("data", removed, Kind::Missing);
        addRefusedRow("data", "way", Kind::WrongType);
        addRefusedRow("data", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.uuid", removed, Kind::Missing);
        addRefusedRow("data.uuid", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.user", removed, Kind::Missing);
        // The id of the way's user has to be text. The viewer's id under the top-level user key is
        // not checked at all, see acceptsViewerIdOfAnyType().
        addRefusedRow("data.user.id", 42, Kind::WrongType);
        addRefusedRow("data.user.name", removed, Kind::Missing);
        addRefusedRow("data.user.phone", 79000000000.0, Kind::WrongType);
        addRefusedRow("data.user.birthday", false, Kind::WrongType);
        // The preview may be absent or null, but once present it must be an object with its own
        // required keys, as the rows below show.
        addRefusedRow("data.preview", "file.webm", Kind::WrongType);
        addRefusedRow("data.preview.uuid", removed, Kind::Missing);
        addRefusedRow("data.preview.size", "48 MB", Kind::WrongType);
        addRefusedRow("data.preview.dt", removed, Kind::Missing);
        addRefusedRow("data.preview.format", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.preview.local_link", removed, Kind::Missing);
        addRefusedRow("data.preview.file", 1, Kind::WrongType);
        // The user of a preview is a whole number, unlike data.user.id, which is text: 42.5 fails
        // as NotInteger and "42" as WrongType.
        addRefusedRow("data.preview.user", 42.5, Kind::NotInteger);
        addRefusedRow("data.preview.user", "42", Kind::WrongType);
        addRefusedRow("data.raw", QJsonObject(), Kind::WrongType);
        addRefusedRow("data.raw[1]", "front.mov", Kind::WrongType);
        addRefusedRow("data.raw[0].uuid", removed, Kind::Missing);
        addRefusedRow("data.raw[0].size", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.raw[1].size", removed, Kind::Missing);
        addRefusedRow("data.raw[0].info", 3, Kind::WrongType);
        addRefusedRow("data.raw[1].local_link", 5, Kind::WrongType);
        addRefusedRow("data.typeContent", "Video", Kind::WrongType);
        addRefusedRow("data.typeContent.type", 0.5, Kind::NotInteger);
        addRefusedRow("data.typeContent.name", removed, Kind::Missing);
        // The position is a text such as "POINT (37.6173 55.7558)", so a pair of numbers is
        // refused.
        addRefusedRow("data.geo", QJsonArray{37.6, 55.7}, Kind::WrongType);
        addRefusedRow("data.street", 5, Kind::WrongType);
        addRefusedRow("data.framerate", "29.97", Kind::WrongType);
        addRefusedRow("data.height.name", removed, Kind::Missing);
        addRefusedRow("data.time", 761, Kind::WrongType);
        // The type of the date is checked even though its text is not: a number refuses the whole
        // answer, while an unreadable text only leaves the date empty.
        addRefusedRow("data.date_record", 20240501, Kind::WrongType);
        addRefusedRow("data.tags", removed, Kind::Missing);
        // Null stands for absent in optional keys only; a way without tags must send an empty
        // array.
        addRefusedRow("data.tags", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.tags[2].type", 2.5, Kind::NotInteger);
        addRefusedRow("data.tags[2].type", "2", Kind::WrongType);
        addRefusedRow("data.tags[3]", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.tags[7].name", removed, Kind::Missing);
        addRefusedRow("data.task", QJsonObject(), Kind::WrongType);
        // Prices are text, which keeps "1500.00" with both its zeros.
        addRefusedRow("data.price_rub", 1500, Kind::WrongType);
        addRefusedRow("data.paymentStatus", 1.5, Kind::NotInteger);
        addRefusedRow("data.paymentStatus", "1", Kind::WrongType);
        // 0 and 1 are not taken for false and true, here or in auth and check_cartItem below.
        addRefusedRow("data.is_purchased", 0, Kind::WrongType);
        addRefusedRow("bAppend", "true", Kind::WrongType);
        addRefusedRow("auth", 1, Kind::WrongType);
        addRefusedRow("user", QJsonArray(), Kind::WrongType);
        addRefusedRow("user.country", 7, Kind::WrongType);
        // The viewer's name may be left out, but if present it must not be an array, although no
        // test reads it back.
        addRefusedRow("user.name", QJsonArray(), Kind::WrongType);
        addRefusedRow("staff", "yes", Kind::WrongType);
        addRefusedRow("check_cartItem", 1, Kind::WrongType);
        addRefusedRow("count_cart_items", 3.5, Kind::NotInteger);
    }

    void refusesBrokenAnswer() { verifyRefused<WayPageAnswer>(m_full); }

    // Breaks three keys at once, and the error must name the one that comes first in reading
    // order, not the one broken first here. The user is read before the tags, and the cart count
    // comes later still, so moving a read within the records changes which key is reported.
    void namesFirstBadKeyInAnswerOrder() {
        QJsonObject answer = withValue(m_full, QStringLiteral("data.tags[0].type"), "zero");
        answer = withValue(answer, QStringLiteral("data.user.name"), removed);
        answer = withValue(answer, QStringLiteral("count_cart_items"), 0.5);
        const auto page = WayPageAnswer::fromJson(answer);
        QVERIFY(!page);
        QCOMPARE(page.error().path(), QStringLiteral("data.user.name"));
        // For a missing key the message names the expected type and has no found part.
        QCOMPARE(page.error().message(), QStringLiteral("data.user.name: missing (expected text)"));
    }

    // The message is put together from path, expected type and value found, which can also be
    // asked for one by one.
    void explainsWrongValue() {
        const auto page =
            WayPageAnswer::fromJson(withValue(m_full, QStringLiteral("data.tags[2].type"), 2.5));
        QVERIFY(!page);
        QCOMPARE(page.error().expected(), QStringLiteral("integer"));
        QCOMPARE(page.error().found(), QStringLiteral("2.5"));
        QCOMPARE(page.error().message(), QStringLiteral("data.tags[2].type: expected integer, found 2.5"));
    }

    // The viewer's id is not used, so any JSON type is fine; the name is only checked.
    void acceptsViewerIdOfAnyType_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::newRow("number") << QJsonValue(7);
        QTest::newRow("text") << QJsonValue("7");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"pk", 7}});
        QTest::newRow("absent") << removed;
    }

    void acceptsViewerIdOfAnyType() {
        QFETCH(QJsonValue, id);
        QJsonObject answer = withValue(m_full, QStringLiteral("user.id"), id);
        // The name is taken away too, which shows that the viewer needs neither id nor name.
        answer = withValue(answer, QStringLiteral("user.name"), removed);
        const auto page = WayPageAnswer::fromJson(answer);
        QVERIFY(page);
        QCOMPARE(page->user()->country(), QStringLiteral("RU"));
    }

    // An empty viewer object still counts as a viewer and gets the country "OT". An absent or null
    // user gives no viewer at all, so the default is not reached.
    void defaultsViewerCountry() {
        const auto page = WayPageAnswer::fromJson(withValue(m_full, QStringLiteral("user"), QJsonObject()));
        QVERIFY(page);
        QVERIFY(page->user());
        QCOMPARE(page->user()->country(), QStringLiteral("OT"));
    }
};

LORVANS_TEST_GUILESS_MAIN(TestWayPage)
#include "tst_way_page.moc"
