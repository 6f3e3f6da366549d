// The place text of a way: reading "POINT (lon lat)", writing it back, and number texts.

#include "TestMain.h"
#include "records/DecimalText.h"
#include "records/PlaceText.h"

#include <QTest>
#include <numbers>

// Checks the two directions between a place and its text: parsePointToLatLng turns "POINT (lon
// lat)" into a LatLng or an error, and placeText with decimalText writes numbers back. The text
// puts longitude first while LatLng and the table columns put latitude first, so many rows use two
// clearly different numbers that would reveal a swap. The writing tests also read their result
// again, which ties both directions together.
class TestPlaceText : public QObject {
    Q_OBJECT

private slots:
    void readsPoint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");

        QTest::newRow("Moscow") << "POINT (37.6173 55.7558)" << 55.7558 << 37.6173;
        QTest::newRow("whole numbers") << "POINT (30 60)" << 60.0 << 30.0;
        QTest::newRow("west and south") << "POINT (-58.3816 -34.6037)" << -34.6037 << -58.3816;
        // Both exponent letters are accepted: 1e1 gives longitude 10 and 2E-1 gives latitude 0.2.
        QTest::newRow("exponent") << "POINT (1e1 2E-1)" << 0.2 << 10.0;
        // The pattern is searched for within the text, not matched against the whole of it, so a
        // prefix such as an SRID does no harm.
        QTest::newRow("inside other text") << "SRID=4326;POINT (30.3 59.9)" << 59.9 << 30.3;
        // With several points the first wins and the rest is ignored without an error.
        QTest::newRow("first of two") << "POINT (1 2) POINT (3 4)" << 2.0 << 1.0;
    }

    void readsPoint() {
        QFETCH(QString, text);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const auto point = parsePointToLatLng(text);
        QVERIFY2(point, qUtf8Printable(point ? QString() : point.error().message()));
        QCOMPARE(point->latitude(), latitude);
        QCOMPARE(point->longitude(), longitude);
    }

    void keepsRadians() {
        // Longitude is -90 and latitude 180, so the radians are -pi/2 and pi. That the read
        // succeeds also shows that the parser does not limit latitude to 90 degrees.
        const auto point = parsePointToLatLng(QStringLiteral("POINT (-90 180)"));
        QVERIFY(point);
        QCOMPARE(point->latitudeInRad(), std::numbers::pi);
        QCOMPARE(point->longitudeInRad(), -std::numbers::pi / 2);
    }

    void refusesOtherForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formatMessage"); // the whole text is named as not a POINT

        QTest::newRow("no blank after POINT") << "POINT(37.6 55.7)" << true;
        QTest::newRow("lower case") << "point (37.6 55.7)" << true;
        // Exactly one blank is allowed between the numbers, so a second one already breaks the
        // form.
        QTest::newRow("two blanks between") << "POINT (37.6  55.7)" << true;
        QTest::newRow("one number") << "POINT (37.6)" << true;
        QTest::newRow("unclosed") << "POINT (37.6 55.7" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("dash for no place") << "-" << true;
        // From here on the form fits but a number does not, so the error comes from the conversion
        // and its wording is left open.
        QTest::newRow("not a number") << "POINT (east 55.7)" << false;
        // The commas stay inside the two blank-separated parts, so the form matches; "37,6" then
        // fails as a number because the decimal sign must be a point.
        QTest::newRow("comma decimal") << "POINT (37,6 55,7)" << false;
        QTest::newRow("nan") << "POINT (nan 55.7)" << false;
        QTest::newRow("infinite") << "POINT (37.6 inf)" << false;
        // Overflows a double, whose largest value is about 1.8e308, and is refused rather than
        // read as infinity.
        QTest::newRow("beyond double") << "POINT (1e400 1)" << false;
    }

    void refusesOtherForms() {
        QFETCH(QString, text);
        QFETCH(bool, formatMessage);
        const auto point = parsePointToLatLng(text);
        QVERIFY(!point);
        if (formatMessage)
            QCOMPARE(point.error().message(), QStringLiteral("Invalid POINT format: ") + text);
        else
            QVERIFY(!point.error().message().isEmpty());
    }

    void writesPlaceBack_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("text");
        QTest::newRow("Moscow") << 55.7558 << 37.6173 << "37.6173 55.7558";
        // Whole numbers keep one decimal: 30 is written "30.0".
        QTest::newRow("whole") << 60.0 << 30.0 << "30.0 60.0";
        QTest::newRow("negative") << -34.6037 << -58.3816 << "-58.3816 -34.6037";
    }

    void writesPlaceBack() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, text);
        QCOMPARE(placeText(LatLng(latitude, longitude)), text);
        // placeText returns the bare number pair, so the test adds the POINT wrapper that the
        // parser requires.
        const auto again = parsePointToLatLng(QStringLiteral("POINT (") + text + u')');
        QVERIFY(again);
        QCOMPARE(*again, LatLng(latitude, longitude));
    }

    void writesShortestDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 23.97 << "23.97";
        QTest::newRow("whole") << 24.0 << "24.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("many digits") << 55.75291 << "55.75291";
        // The sum is not the double nearest to 0.3, so "0.3" would read back as a different
        // number. The shortest text that restores it needs 17 digits.
        QTest::newRow("binary noise kept") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative whole") << -4.0 << "-4.0";
    }

    void writesShortestDecimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(decimalText(value), text);
        // Checks the other direction too, so that a short text which lost digits would not pass.
        QCOMPARE(text.toDouble(), value);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestPlaceText)
#include "tst_place_text.moc"
