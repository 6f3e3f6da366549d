// The key reader under every record: JSON types, numbers, absent and null, first error.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/JsonReader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RecordTestSupport;
using Kind = RecordError::Kind;

namespace {

// Checks JsonReader by parsing a JSON snippet, storing it in an object under the key "v" and
// reading that key back with a typed call. The data tables pair a snippet with the value or the
// error kind expected, and the slot of the same name runs once per row. Single reads get a fresh
// reader, because a reader holds on to its first failure and answers later reads with defaults.
// The last two slots put several keys in one reader to check that lasting error and the handing
// over of raw values.
QJsonObject holding(const QByteArray &json) {
    return QJsonObject{{"v", parsedValue(json)}};
}

} // namespace

class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    // The decoder does not keep "1.0" apart from "1", so whole numbers are integers however
    // they are written; anything with a fraction, or beyond 64 bits, is not.
    void readsInteger_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("kind");

        // The kind column is compared for refused rows alone and the value column for accepted
        // rows alone, so the zeros in the other cases are fillers.
        QTest::newRow("1") << QByteArray("1") << true << qint64(1) << 0;
        QTest::newRow("1.0") << QByteArray("1.0") << true << qint64(1) << 0;
        QTest::newRow("-7") << QByteArray("-7") << true << qint64(-7) << 0;
        QTest::newRow("1e3") << QByteArray("1e3") << true << qint64(1000) << 0;
        QTest::newRow("-0") << QByteArray("-0") << true << qint64(0) << 0;
        // A double cannot hold this number: it would round to 9007199254740992. The row passes
        // only if the integer is read without a detour through floating point.
        QTest::newRow("2^53 + 1 exactly")
            << QByteArray("9007199254740993") << true << qint64(9007199254740993) << 0;
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << true
                                   << std::numeric_limits<qint64>::max() << 0;
        QTest::newRow("1.5") << QByteArray("1.5") << false << qint64(0) << int(Kind::NotInteger);
        QTest::newRow("-0.5") << QByteArray("-0.5") << false << qint64(0) << int(Kind::NotInteger);
        QTest::newRow("1e-3") << QByteArray("1e-3") << false << qint64(0) << int(Kind::NotInteger);
        // Mathematically whole but far outside 64 bits, so it is refused as NotInteger and not as
        // WrongType: the value is a number, just not one that fits.
        QTest::newRow("1e300") << QByteArray("1e300") << false << qint64(0) << int(Kind::NotInteger);
        // This is 2^63, one more than the maximum above. Converted to double, the int64 maximum
        // also becomes 2^63, so a range check made in doubles has to exclude that bound or this
        // row would be accepted.
        QTest::newRow("beyond int64")
            << QByteArray("9223372036854775808") << false << qint64(0) << int(Kind::NotInteger);
        // Digits inside a text are not converted; the JSON type decides before the value does.
        QTest::newRow("text") << QByteArray("\"1\"") << false << qint64(0) << int(Kind::WrongType);
        QTest::newRow("boolean") << QByteArray("true") << false << qint64(0) << int(Kind::WrongType);
        // A required key holding null counts as present with the wrong type, not as missing.
        QTest::newRow("null") << QByteArray("null") << false << qint64(0) << int(Kind::WrongType);
        QTest::newRow("array") << QByteArray("[1]") << false << qint64(0) << int(Kind::WrongType);
    }

    void readsInteger() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        QFETCH(int, kind);

        JsonReader r(holding(json));
        const qint64 read = r.integer("v"_L1);
        QCOMPARE(!r.failed(), accepted);
        if (accepted) {
            QCOMPARE(read, value);
        } else {
            QCOMPARE(int(r.error().kind()), kind);
            QCOMPARE(r.error().key(), QStringLiteral("v"));
        }
    }

    void readsNumber_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");

        QTest::newRow("whole") << QByteArray("30") << true << 30.0;
        QTest::newRow("fraction") << QByteArray("59.9") << true << 59.9;
        QTest::newRow("exponent") << QByteArray("-3e-2") << true << -0.03;
        // The integer lies halfway between two neighbouring doubles, 9007199254740992 and
        // 9007199254740994, and rounds to the first. Losing the last digit is accepted here,
        // unlike in the integer rows.
        QTest::newRow("big integer") << QByteArray("9007199254740993") << true << 9007199254740992.0;
        QTest::newRow("text") << QByteArray("\"59.9\"") << false << 0.0;
        QTest::newRow("null") << QByteArray("null") << false << 0.0;
        QTest::newRow("boolean") << QByteArray("false") << false << 0.0;
    }

    void readsNumber() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(double, value);

        JsonReader r(holding(json));
        const double read = r.number("v"_L1);
        QCOMPARE(!r.failed(), accepted);
        // QCOMPARE treats doubles as equal within a small relative tolerance, so these rows check
        // the value and not its last bit.
        if (accepted)
            QCOMPARE(read, value);
        else
            QCOMPARE(r.error().kind(), Kind::WrongType);
    }

    // Optional keys: absent and null take the default; anything else must have the type.
    void readsOptionals_data() {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("absent") << QJsonObject() << true;
        QTest::newRow("null") << holding("null") << true;
        // An empty array is the wrong type for a text, an integer and a boolean, but a valid empty
        // list for optionalTexts.
        QTest::newRow("wrong type") << holding("[]") << false;
    }

    void readsOptionals() {
        QFETCH(QJsonObject, object);
        QFETCH(bool, accepted);

        // A new reader for each getter: with the "wrong type" row a shared one would already have
        // failed in textOr, and the later checks would prove nothing about their own getters.
        JsonReader text(object);
        QCOMPARE(text.textOr("v"_L1, QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(!text.failed(), accepted);
        JsonReader integer(object);
        // The default comes back in the refused row too, so the value alone does not tell a caller
        // whether the key was wrong; failed() does.
        QCOMPARE(integer.integerOr("v"_L1, 7), 7);
        QCOMPARE(!integer.failed(), accepted);
        JsonReader flag(object);
        QCOMPARE(flag.booleanOr("v"_L1, true), true);
        QCOMPARE(!flag.failed(), accepted);
        JsonReader texts(object);
        QVERIFY(texts.optionalTexts("v"_L1).isEmpty());
        // For holding("[]") accepted is false, yet this read must succeed; the isArray() term
        // turns the expectation round for that row.
        QCOMPARE(!texts.failed(), accepted || object.value("v"_L1).isArray());
    }

    void stopsAtFirstError() {
        JsonReader r(QJsonObject{{"a", 1}, {"b", "two"}, {"c", "three"}});
        // Read once before the failure, so that the undefined result for the same key further down
        // can come only from the reader's failed state.
        QCOMPARE(r.text("c"_L1), QStringLiteral("three"));
        QCOMPARE(r.text("a"_L1), QString());
        QVERIFY(r.failed());
        // Later reads return defaults without replacing the first error.
        QCOMPARE(r.text("b"_L1), QString());
        // Without an earlier error this key would be reported as missing; here the error about "a"
        // has to survive.
        QCOMPARE(r.integer("missing"_L1), 0);
        QVERIFY(r.any("c"_L1).isUndefined());
        QCOMPARE(r.error().key(), QStringLiteral("a"));
        QCOMPARE(r.error().kind(), Kind::WrongType);
        QCOMPARE(r.error().found(), QStringLiteral("number"));
        // Once a read has failed, finish() yields the error instead of the value passed in, so a
        // record built from defaults does not get out.
        QCOMPARE(r.finish(0).hasValue(), false);
    }

    void keepsAnyValueAsReceived() {
        const QJsonObject object{{"n", 1.5}, {"o", QJsonObject{{"k", true}}}, {"z", QJsonValue()}};
        JsonReader r(object);
        QCOMPARE(r.any("n"_L1), QJsonValue(1.5));
        QCOMPARE(r.any("o"_L1), object.value("o"_L1));
        // any() tells null from absent: a stored null stays null, while an absent key gives
        // undefined and is no error.
        QVERIFY(r.any("z"_L1).isNull());
        QVERIFY(r.any("absent"_L1).isUndefined());
        QCOMPARE(r.optionalAny("o"_L1), object.value("o"_L1));
        // optionalAny() folds null into undefined, so its callers have one "nothing there" case to
        // test.
        QVERIFY(r.optionalAny("z"_L1).isUndefined());
        QVERIFY(!r.failed());
    }
};

LORVANS_TEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
