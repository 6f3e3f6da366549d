// The reading of the server's error word out of an error message, and the message
// each word stands for.

#include "TestMain.h"
#include "api/JsonDisplay.h"
#include "generated/S.h"
#include "pages/account/CodePageState.h"
#include "pages/account/ParseError.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// The tables pin down how ParseError splits a message of the form "{key: value, key: value}" into
// typed values, and which text CodePageState::getMessage() gives for the word found. The input is
// a loose display form, not JSON, so several rows fix what is lost or cut when a value itself
// contains a separator.
class ParseErrorTest : public QObject {
    Q_OBJECT

private slots:
    // The expected messages are English, so that language is loaded before any case runs.
    void initTestCase() { S::load(u"en"_s); }

    void info_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("info");
        // The text comes from jsonDisplay() itself, so this row ties the parser to the form the
        // application really produces.
        QTest::newRow("display form of a 400 body")
            << jsonDisplay(QJsonObject{{u"info"_s, u"code_no_found"_s}, {u"log"_s, u"wrong code"_s}})
            << u"code_no_found"_s;
        QTest::newRow("blanks around the parts")
            << u"{ info :  anonymous , data: False }"_s << u"anonymous"_s;
        QTest::newRow("double quotes removed from the value")
            << u"{info: \"code_no_found\"}"_s << u"code_no_found"_s;
        QTest::newRow("later key wins") << u"{info: a, info: successfully}"_s << u"successfully"_s;
        QTest::newRow("no info entry") << u"{detail: Invalid token.}"_s << QString();
        QTest::newRow("transport text")
            << u"Невозможно подключиться к серверу. Проверьте подключение интернете и попробуйте ещё раз."_s
            << QString();
        // "info: code: 12" splits at its colons into three parts, and only pieces with exactly two
        // are kept. The nested object in the last row is lost the same way.
        QTest::newRow("value with a colon is lost") << u"{info: code: 12, log: x}"_s << QString();
        // The comma ends the piece, so "sorry" becomes a piece of its own without a key and is
        // skipped.
        QTest::newRow("value with a comma is cut")
            << u"{info: code_no_found, sorry, log: x}"_s << u"code_no_found"_s;
        QTest::newRow("integer info reads as its digits") << u"{info: 42}"_s << u"42"_s;
        QTest::newRow("empty message") << QString() << QString();
        QTest::newRow("nested object is lost") << u"{data: {info: code_no_found}}"_s << QString();
    }
    void info() {
        QFETCH(QString, message);
        QFETCH(QString, info);
        QCOMPARE(ParseError(message).info(), info);
    }

    void valueTypes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("True") << u"True"_s << QVariant(true);
        QTest::newRow("False") << u"False"_s << QVariant(false);
        QTest::newRow("lower-case true stays text") << u"true"_s << QVariant(u"true"_s);
        QTest::newRow("integer") << u"-17"_s << QVariant(qlonglong(-17));
        QTest::newRow("decimal") << u"2.5"_s << QVariant(2.5);
        QTest::newRow("quoted text") << u"\"a\"b\""_s << QVariant(u"ab"_s);
        QTest::newRow("empty") << QString() << QVariant(QString());
    }
    void valueTypes() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const QVariantMap values = ParseError(u"{key: "_s + text + u"}"_s).values();
        QCOMPARE(values.value(u"key"_s), value);
        // The type is compared too, because QVariant can treat numbers of different types as
        // equal, such as an integer 2 and a decimal 2.0.
        QCOMPARE(values.value(u"key"_s).typeId(), value.typeId());
    }

    void piecesWithoutTwoPartsAreSkipped() {
        const QVariantMap values = ParseError(u"{a: 1, lonely, b: 2, c: d: e}"_s).values();
        // "lonely" has one part and "c: d: e" has three, so both are dropped without harming their
        // neighbours. The map keeps its keys sorted, which makes the comparison stable.
        QCOMPARE(values.keys(), (QStringList{u"a"_s, u"b"_s}));
    }

    void messages_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        QTest::newRow("anonymous") << u"anonymous"_s << u"You are not logged in or registered"_s;
        QTest::newRow("code_no_found") << u"code_no_found"_s << u"Code not found, please try again"_s;
        QTest::newRow("successfully") << u"successfully"_s << u"Contact confirmed"_s;
        // A word without a message of its own gives an empty string, the same as no word at all.
        QTest::newRow("unknown word") << u"email_exist"_s << QString();
        QTest::newRow("none") << QString() << QString();
    }
    void messages() {
        QFETCH(QString, word);
        QFETCH(QString, message);
        QCOMPARE(CodePageState::getMessage(word), message);
    }
};

LORVANS_TEST_MAIN(ParseErrorTest)
#include "tst_parseerror.moc"
