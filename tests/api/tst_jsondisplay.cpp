// The display form of decoded JSON, body decoding and status classes.

#include "TestMain.h"
#include "api/ApiTransport.h"
#include "api/JsonDisplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Checks pure functions with tables of input and expected output: the readable text made from a
// JSON value, the value made from a raw body, the class of a status code, and the excerpt of a
// body kept for logs. No server is involved and nothing is shared between rows. The parts build on
// each other: a body is first decoded, as JSON or else as plain text, and the excerpt of a JSON
// body is its display form.
class JsonDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void displayOfParsedJson_data();
    void displayOfParsedJson();
    void displayOfBuiltValues();
    void decodeBody_data();
    void decodeBody();
    void statusClass_data();
    void statusClass();
    void excerptOfABody_data();
    void excerptOfABody();
};

// The display form is for reading and cannot be parsed back: texts lose their quotes and escapes,
// while brackets, colons and commas stay.
void JsonDisplayTest::displayOfParsedJson_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("display");

    QTest::newRow("text unchanged") << QByteArray(R"(["Invalid token."])")
                                    << QStringLiteral("[Invalid token.]");
    QTest::newRow("detail object") << QByteArray(R"({"detail": "Invalid token."})")
                                   << QStringLiteral("{detail: Invalid token.}");
    // The last number is 2^53 + 1, which a double cannot hold; passing through one would print it
    // ending in 992.
    QTest::newRow("integers") << QByteArray("[0, 42, -7, 9007199254740993]")
                              << QStringLiteral("[0, 42, -7, 9007199254740993]");
    QTest::newRow("fractions") << QByteArray("[0.5, -2.25, 0.1, 3.14159]")
                               << QStringLiteral("[0.5, -2.25, 0.1, 3.14159]");
    QTest::newRow("trailing zeros") << QByteArray("[2.50, -0.750]") << QStringLiteral("[2.5, -0.75]");
    // Exponents appear only for the very large and very small. 1e21 gains a fraction digit and a
    // sign, and 123456789012.5 is written out.
    QTest::newRow("large and small") << QByteArray("[1e21, 1.5e-7, 123456789012.5]")
                                     << QStringLiteral("[1.0e+21, 1.5e-7, 123456789012.5]");
    QTest::newRow("literals") << QByteArray("[true, false, null]") << QStringLiteral("[true, false, null]");
    QTest::newRow("empty containers")
        << QByteArray(R"({"a": [], "b": {}})") << QStringLiteral("{a: [], b: {}}");
    // An empty text shows as nothing, so the result ends in "log: }" with the blank still there.
    QTest::newRow("nested") << QByteArray(R"({"data": [{"id": 1, "name": "A road"}, [2, "x"]], "log": ""})")
                            << QStringLiteral("{data: [{id: 1, name: A road}, [2, x]], log: }");
    QTest::newRow("unicode text") << QByteArray(R"({"info": "Данные, \"в кавычках\""})")
                                  << QStringLiteral("{info: Данные, \"в кавычках\"}");
}

void JsonDisplayTest::displayOfParsedJson() {
    QFETCH(QByteArray, json);
    QFETCH(QString, display);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Stops a row with a mistyped input here, before it could be taken for a display error.
    QVERIFY(!doc.isNull());
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    QCOMPARE(jsonDisplay(value), display);
}

// Values made in code rather than parsed. A whole number prints without a fraction, and a default
// QJsonValue is a JSON null, not an empty text.
void JsonDisplayTest::displayOfBuiltValues() {
    QCOMPARE(jsonDisplay(QJsonValue(QStringLiteral("plain"))), QStringLiteral("plain"));
    QCOMPARE(jsonDisplay(QJsonValue(404)), QStringLiteral("404"));
    QCOMPARE(jsonDisplay(QJsonValue(0.25)), QStringLiteral("0.25"));
    QCOMPARE(jsonDisplay(QJsonValue()), QStringLiteral("null"));
    QCOMPARE(jsonDisplay(QJsonArray{QStringLiteral("Отмена запроса."), QJsonValue()}),
             QStringLiteral("[Отмена запроса., null]"));
    QCOMPARE(jsonDisplay(QJsonArray{QStringLiteral("m"), 500}), QStringLiteral("[m, 500]"));
}

// A body that is one complete JSON value is decoded, bare texts and numbers included. Anything
// else comes back whole as text, so error pages and half answers can still be shown.
void JsonDisplayTest::decodeBody_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QJsonValue>("decoded");

    QTest::newRow("object") << QByteArray(R"({"a": 1})") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}});
    QTest::newRow("array") << QByteArray("[1, 2]") << QJsonValue(QJsonArray{1, 2});
    QTest::newRow("json text") << QByteArray(R"("quoted")") << QJsonValue(QStringLiteral("quoted"));
    QTest::newRow("json number") << QByteArray("17") << QJsonValue(17);
    QTest::newRow("json null") << QByteArray("null") << QJsonValue();
    QTest::newRow("plain text") << QByteArray("Bad Request") << QJsonValue(QStringLiteral("Bad Request"));
    QTest::newRow("html") << QByteArray("<h1>Server Error</h1>")
                          << QJsonValue(QStringLiteral("<h1>Server Error</h1>"));
    // Two bare values are not one JSON value, even though wrapping them would parse.
    QTest::newRow("two values") << QByteArray("1, 2") << QJsonValue(QStringLiteral("1, 2"));
    // Put between brackets this would read [1], [2], which starts and ends like an array without
    // being one.
    QTest::newRow("bracket games") << QByteArray("1], [2") << QJsonValue(QStringLiteral("1], [2"));
    // A body cut off in the middle is kept as raw text; no partial object is returned.
    QTest::newRow("broken json") << QByteArray(R"({"a": )") << QJsonValue(QStringLiteral(R"({"a": )"));
    // No body gives an empty text, which stays distinct from the null that the body "null" gives.
    QTest::newRow("empty") << QByteArray() << QJsonValue(QString());
    QTest::newRow("utf-8 text") << QByteArray("Ошибка") << QJsonValue(QStringLiteral("Ошибка"));
}

void JsonDisplayTest::decodeBody() {
    QFETCH(QByteArray, raw);
    QFETCH(QJsonValue, decoded);
    QCOMPARE(ApiTransport::decodeBody(raw), decoded);
}

// Codes from 100 to 599 map to their hundred, 404 to 400 for instance. Everything outside gives
// -1, and the rows sit on both edges: 99 and 600 are out, 100 and 599 are in.
void JsonDisplayTest::statusClass_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expected");
    const QList<std::pair<int, int>> rows = {
        {100, 100}, {199, 100}, {200, 200}, {204, 200}, {299, 200}, {300, 300}, {302, 300}, {400, 400},
        {404, 400}, {499, 400}, {500, 500}, {599, 500}, {99, -1},   {600, -1},  {0, -1},    {-5, -1}};
    for (const auto &[status, expected] : rows)
        QTest::addRow("%d", status) << status << expected;
}

void JsonDisplayTest::statusClass() {
    QFETCH(int, status);
    QFETCH(int, expected);
    QCOMPARE(ApiTransport::statusClass(status), expected);
}

// What of a raw body reaches a console line or the error log.
void JsonDisplayTest::excerptOfABody_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("startsWith");
    QTest::addColumn<int>("maxLength");
    // The limit is the exact length of the text, so nothing may be added to a short body.
    QTest::newRow("short text whole") << QByteArray("Bad gateway") << QStringLiteral("Bad gateway") << 11;
    // The display form has 11 characters, fewer than the JSON it came from, so raw JSON would fail
    // on length as well as on its start.
    QTest::newRow("json display") << QByteArray(R"({"detail": "x"})") << QStringLiteral("{detail: x}") << 11;
    // 100,000 characters have to shrink to at most 4200, which keeps one error page from flooding
    // the log.
    QTest::newRow("long page cut") << QByteArray(100'000, 'h') << QStringLiteral("hhhh") << 4200;
    QTest::newRow("compressed bytes named") << qCompress(QByteArray(5000, 'a')) << QStringLiteral("<") << 60;
    // A single escape character is enough: the whole body is replaced by a short note starting
    // with "<", not just stripped of that character.
    QTest::newRow("control characters named") << QByteArray("ok\x1b[2Jgone") << QStringLiteral("<") << 60;
}

// Builds the answer directly from a status and raw bytes. The start and the length are checked
// separately because the exact wording of a note or cut is left open.
void JsonDisplayTest::excerptOfABody() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, startsWith);
    QFETCH(int, maxLength);
    const HttpAnswer answer = ApiTransport::answer(500, raw);
    const QString excerpt = answer.excerpt();
    QVERIFY2(excerpt.startsWith(startsWith), qPrintable(excerpt.left(80)));
    QVERIFY2(excerpt.size() <= maxLength, qPrintable(QString::number(excerpt.size())));
    // Whatever the body held, the excerpt has only printable characters and white space, so it
    // cannot steer a terminal that shows it.
    for (const QChar c : excerpt)
        QVERIFY(c.isPrint() || c.isSpace());
}

LORVANS_TEST_GUILESS_MAIN(JsonDisplayTest)
#include "tst_jsondisplay.moc"
