// The shop's records: amounts held in hundredths and written with their currency sign,
// the cart listing and the payment order, and the answers they refuse (a bad price,
// total or count must never reach a screen as a wrong amount).

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/GetCartResponse.h"
#include "records/Money.h"
#include "records/OrderCreateView.h"

#include <QTest>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Money is tested on its own first, from JSON bytes to written text, and then inside the cart and
// the order, where prices and totals are compared as that text. The two listings are read from
// fixtures; the refusal tests change one path at a time and expect a certain kind of error. An
// amount outside the range, or a text that is no amount, is OutOfRange, while a JSON type that can
// hold no amount is WrongType. Poster data is treated more loosely, because a cart must stay
// readable without it.
class TestShopRecords : public QObject {
    Q_OBJECT

    QJsonObject m_cart;
    QJsonObject m_order;

private slots:
    // Both fixtures are loaded once, before the other slots run. Tests work on changed copies, so
    // rows do not affect each other.
    void initTestCase() {
        m_cart = fixture(u"cart_listing.json"_s);
        m_order = fixture(u"order_answer.json"_s);
    }

    // JSON as the server writes it, so the double is the one a real answer decodes to.
    void amounts_data() {
        // The rows go in as JSON bytes and the expected result is the written text. An empty text
        // means refused, which is unambiguous because even zero is written as 0.00.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text"); // empty: refused
        QTest::newRow("whole") << QByteArray("12") << u"12.00"_s;
        QTest::newRow("zero") << QByteArray("0") << u"0.00"_s;
        // The sign of a negative zero must not reach the text, while -0.01 further down is refused
        // as a real negative.
        QTest::newRow("minus zero") << QByteArray("-0.0") << u"0.00"_s;
        QTest::newRow("one decimal") << QByteArray("12.5") << u"12.50"_s;
        QTest::newRow("0.1 + 0.2 in binary") << QByteArray("0.30000000000000004") << u"0.30"_s;
        // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value
        // would give 2.67. The result has to follow the decimal that was written: 267.5 hundredths
        // become 268.
        QTest::newRow("2.675 rounds up") << QByteArray("2.675") << u"2.68"_s;
        // In doubles 1.005 * 100 comes to 100.49999999999999, which plain rounding turns into 100
        // and so 1.00. This row fails if Money is reduced to multiplying and rounding.
        QTest::newRow("1.005 rounds up") << QByteArray("1.005") << u"1.01"_s;
        // Keeps any allowance for binary error small: this is 267.4999 hundredths, just under the
        // half, and must still round down.
        QTest::newRow("2.674999 rounds down") << QByteArray("2.674999") << u"2.67"_s;
        // 99.5 hundredths round to 100, which has to carry into the whole part.
        QTest::newRow("0.995 carries") << QByteArray("0.995") << u"1.00"_s;
        // A JSON number may use an exponent and may round to nothing; a positive amount that
        // becomes 0.00 is accepted.
        QTest::newRow("tiny") << QByteArray("1e-7") << u"0.00"_s;
        QTest::newRow("1e9 - 1") << QByteArray("999999999") << u"999999999.00"_s;
        QTest::newRow("1e9 - 0.01") << QByteArray("999999999.99") << u"999999999.99"_s;
        QTest::newRow("the bound") << QByteArray("1000000000") << u"1000000000.00"_s;
        // Rounding lands exactly on the limit and is accepted, while 1000000000.01 is one
        // hundredth past it and refused.
        QTest::newRow("rounds to the bound") << QByteArray("999999999.995") << u"1000000000.00"_s;
        QTest::newRow("text") << QByteArray("\"12.50\"") << u"12.50"_s;
        QTest::newRow("text, whole") << QByteArray("\"7\"") << u"7.00"_s;
        // Text follows the same rounding as numbers, so the server can send either form and the
        // screen shows the same amount.
        QTest::newRow("text, 2.675") << QByteArray("\"2.675\"") << u"2.68"_s;
        QTest::newRow("text, leading zeros") << QByteArray("\"0007.1\"") << u"7.10"_s;
        QTest::newRow("negative") << QByteArray("-0.01") << QString();
        QTest::newRow("past the bound") << QByteArray("1000000000.01") << QString();
        QTest::newRow("absurd") << QByteArray("1e300") << QString();
        QTest::newRow("text, negative") << QByteArray("\"-5\"") << QString();
        // 1e3 would be 1000 and well within the range, but text must be plain digits with an
        // optional fraction. The blank, the comma and the lone point fail by the same rule.
        QTest::newRow("text, exponent") << QByteArray("\"1e3\"") << QString();
        QTest::newRow("text, blank") << QByteArray("\" 5\"") << QString();
        QTest::newRow("text, comma") << QByteArray("\"5,50\"") << QString();
        QTest::newRow("text, word") << QByteArray("\"free\"") << QString();
        QTest::newRow("text, empty") << QByteArray("\"\"") << QString();
        QTest::newRow("text, point alone") << QByteArray("\"5.\"") << QString();
        QTest::newRow("text, nan") << QByteArray("\"nan\"") << QString();
        // Ten times the limit written in plain digits, so its form is fine and its size is what
        // makes it unacceptable.
        QTest::newRow("text, 11 digits") << QByteArray("\"10000000000\"") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("true") << QByteArray("true") << QString();
        QTest::newRow("list") << QByteArray("[1]") << QString();
    }
    void amounts() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const QJsonValue value = parsedValue(json);
        // An undefined value means the row's JSON gave nothing to test. Without this check, a
        // badly written row could pass as a refused amount.
        QVERIFY2(!value.isUndefined(), json.constData());
        const auto money = Money::fromJson(value, "price"_L1);
        if (text.isEmpty()) {
            QVERIFY2(!money, qPrintable(money ? money->text() : QString()));
            // The error carries the key handed to fromJson, which lets a caller tell which amount
            // of an answer was bad.
            QCOMPARE(money.error().key(), u"price"_s);
            QVERIFY(!money.error().message().isEmpty());
            // A refused row ends here, since there is no amount whose text could be compared.
            return;
        }
        QVERIFY2(money, qPrintable(money ? QString() : money.error().message()));
        QCOMPARE(money->text(), text);
    }

    // Codes are matched exactly, in capitals. Anything else, "usd" and the empty code included,
    // falls back to the rouble sign.
    void currencySigns_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("written");
        QTest::newRow("RUB") << u"RUB"_s << u"5.00 ₽"_s;
        QTest::newRow("USD") << u"USD"_s << u"5.00 $"_s;
        QTest::newRow("EUR") << u"EUR"_s << u"5.00 €"_s;
        QTest::newRow("CNY") << u"CNY"_s << u"5.00 Ұ"_s;
        QTest::newRow("unknown") << u"GBP"_s << u"5.00 ₽"_s;
        QTest::newRow("lower case") << u"usd"_s << u"5.00 ₽"_s;
        QTest::newRow("empty") << QString() << u"5.00 ₽"_s;
    }
    void currencySigns() {
        QFETCH(QString, code);
        QFETCH(QString, written);
        // 500 hundredths are 5.00, so the same amount is used throughout and only the sign varies.
        QCOMPARE(Money::ofHundredths(500).withSign(code), written);
    }

    // The cart and its items each have their own currency: the total is in CNY, the first item in
    // EUR and the second in USD. Each amount must be written with the currency of its own record.
    void readsCart() {
        const auto answer = GetCartResponse::fromJson(m_cart);
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        const CartModel &cart = answer->data();
        QCOMPARE(cart.currency(), u"CNY"_s);
        // The server's total, not the sum of the items.
        QCOMPARE(cart.totalPrice().withSign(cart.currency()), u"0.30 Ұ"_s);
        QCOMPARE(cart.items().size(), 2);
        const CartItem &first = cart.items()[0];
        QCOMPARE(first.way().uuid(), u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s);
        QCOMPARE(first.way().street(), u"Tverskaya St, Moscow"_s);
        QCOMPARE(first.tagsText(), u"[Video, Sunny]"_s);
        QCOMPARE(first.price().withSign(first.currency()), u"0.10 €"_s);
        QCOMPARE(first.way().posterUrl(), u"https://example.org/p/250.webp"_s);
        const CartItem &second = cart.items()[1];
        // A way without tags still gets its brackets, so the text is never empty.
        QCOMPARE(second.tagsText(), u"[]"_s);
        QCOMPARE(second.price().withSign(second.currency()), u"0.20 $"_s);
        QCOMPARE(second.quantity(), 2);
        // With no usable poster the address is an empty string, and the cart is still read.
        QCOMPARE(second.way().posterUrl(), QString());
    }

    // The large poster is preferred, then the small one, then nothing. An empty large address
    // counts as none, and a value of the wrong type is passed over, not refused.
    void cartPoster_data() {
        QTest::addColumn<QJsonValue>("poster");
        QTest::addColumn<QString>("url");
        QTest::newRow("small only") << QJsonValue(QJsonObject{{u"poster_32"_s, u"s.webp"_s}}) << u"s.webp"_s;
        QTest::newRow("empty large") << QJsonValue(
                                            QJsonObject{{u"poster_250"_s, u""_s}, {u"poster_32"_s, u"s"_s}})
                                     << u"s"_s;
        QTest::newRow("numbers") << QJsonValue(QJsonObject{{u"poster_250"_s, 5}}) << QString();
        QTest::newRow("a text") << QJsonValue(u"p.webp"_s) << QString();
        QTest::newRow("null") << QJsonValue() << QString();
    }
    // The poster only decorates a row: any shape of it leaves the cart readable.
    void cartPoster() {
        QFETCH(QJsonValue, poster);
        QFETCH(QString, url);
        const auto answer =
            GetCartResponse::fromJson(withValue(m_cart, u"data.items[0].lorvan.poster"_s, poster));
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->data().items()[0].way().posterUrl(), url);
    }

    // These keys may all be absent at once. An empty cart with a total of zero is a valid answer
    // too, while a missing items key is refused below.
    void acceptsCartWithoutUnusedKeys() {
        QJsonObject cart = m_cart;
        // Each round starts from the result of the one before, so the keys pile up as removed;
        // starting from m_cart each time would leave only the last one out.
        for (const char *key : {"data.platformOS", "data.platform30P", "log", "info"})
            cart = withValue(cart, QString::fromLatin1(key), removed);
        cart = withValue(cart, u"data.items"_s, QJsonArray());
        cart = withValue(cart, u"data.total_price"_s, 0);
        const auto answer = GetCartResponse::fromJson(cart);
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QVERIFY(answer->data().items().isEmpty());
        QVERIFY(answer->data().totalPrice().isZero());
    }

    // The kind tells a wrong type from a wrong value. For a price, true, null and an object are
    // WrongType, while -1, 1e10 and the text "0.30 CNY" are OutOfRange, since numbers and texts
    // are types that an amount may come in.
    void refusesBrokenCart_data() {
        addRefusedColumns();
        addRefusedRow("data", removed, Kind::Missing);
        addRefusedRow("data.items", removed, Kind::Missing);
        addRefusedRow("data.currency", removed, Kind::Missing);
        addRefusedRow("data.currency", 643, Kind::WrongType);
        addRefusedRow("data.total_price", removed, Kind::Missing);
        addRefusedRow("data.total_price", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.total_price", true, Kind::WrongType);
        addRefusedRow("data.total_price", -1, Kind::OutOfRange);
        addRefusedRow("data.total_price", 1e10, Kind::OutOfRange);
        addRefusedRow("data.total_price", "0.30 CNY", Kind::OutOfRange);
        addRefusedRow("data.items[0].price", removed, Kind::Missing);
        addRefusedRow("data.items[0].price", -0.1, Kind::OutOfRange);
        addRefusedRow("data.items[1].price", "NaN", Kind::OutOfRange);
        addRefusedRow("data.items[1].price", 2e9, Kind::OutOfRange);
        addRefusedRow("data.items[1].price", QJsonObject(), Kind::WrongType);
        addRefusedRow("data.items[1].quantity", removed, Kind::Missing);
        addRefusedRow("data.items[1].quantity", -1, Kind::OutOfRange);
        // A fraction has a kind of its own: 1.5 is NotInteger, while -1 is whole and fails as
        // OutOfRange.
        addRefusedRow("data.items[1].quantity", 1.5, Kind::NotInteger);
        // 2000000000 would still fit a signed 32-bit integer (2147483647), so the limit on a
        // quantity is tighter than that type's range.
        addRefusedRow("data.items[1].quantity", 2e9, Kind::OutOfRange);
        // Unlike a price, a quantity is not accepted as text.
        addRefusedRow("data.items[1].quantity", "2", Kind::WrongType);
        addRefusedRow("data.items[0].currency", removed, Kind::Missing);
        addRefusedRow("data.items[0].lorvan", removed, Kind::Missing);
        addRefusedRow("data.items[0].lorvan.uuid", 7, Kind::WrongType);
    }
    void refusesBrokenCart() { verifyRefused<GetCartResponse>(m_cart); }

    // The order keeps its total and currency at the top, next to the user, while its items sit
    // inside a nested cart. The total is therefore signed with the order's currency, and the item
    // prices are compared without a sign.
    void readsOrder() {
        const auto answer = OrderCreateView::fromJson(m_order);
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        const OrderData &order = answer->data();
        QCOMPARE(order.uuid(), u"5f1d7c2e-0a4b-4c8e-9d3f-2b6a8e1c4d70"_s);
        QCOMPARE(order.user().name(), u"Anna Petrova"_s);
        QCOMPARE(order.user().country(), u"RU"_s);
        QCOMPARE(order.currency(), u"USD"_s);
        QCOMPARE(order.totalAmount().withSign(order.currency()), u"12.50 $"_s);
        QCOMPARE(order.items().size(), 2);
        QCOMPARE(order.items()[0].way().street(), u"Tverskaya St, Moscow"_s);
        QCOMPARE(order.items()[0].price().text(), u"2.68"_s);
        QCOMPARE(order.items()[1].price().text(), u"999999999.00"_s);
        QCOMPARE(order.items()[1].quantity(), 3);
    }

    void refusesBrokenOrder_data() {
        addRefusedColumns();
        addRefusedRow("data", removed, Kind::Missing);
        addRefusedRow("data.uuid", removed, Kind::Missing);
        // An empty uuid is present and of the right type, so it is OutOfRange and not Missing. An
        // order without an identifier must not get through.
        addRefusedRow("data.uuid", "", Kind::OutOfRange);
        addRefusedRow("data.user", removed, Kind::Missing);
        addRefusedRow("data.user.name", removed, Kind::Missing);
        addRefusedRow("data.user.country", 7, Kind::WrongType);
        addRefusedRow("data.currency", removed, Kind::Missing);
        addRefusedRow("data.cart", removed, Kind::Missing);
        addRefusedRow("data.cart.items", removed, Kind::Missing);
        addRefusedRow("data.total_amount", removed, Kind::Missing);
        addRefusedRow("data.total_amount", -12.5, Kind::OutOfRange);
        addRefusedRow("data.total_amount", 1e12, Kind::OutOfRange);
        addRefusedRow("data.total_amount", "twelve", Kind::OutOfRange);
        addRefusedRow("data.total_amount", QJsonValue(), Kind::WrongType);
        addRefusedRow("data.cart.items[0].price", removed, Kind::Missing);
        addRefusedRow("data.cart.items[0].price", -2.675, Kind::OutOfRange);
        addRefusedRow("data.cart.items[1].quantity", removed, Kind::Missing);
        addRefusedRow("data.cart.items[1].quantity", -3, Kind::OutOfRange);
        // 1e15 is whole and exact as a double, so it is the quantity limit that refuses it and not
        // the integer check.
        addRefusedRow("data.cart.items[1].quantity", 1e15, Kind::OutOfRange);
        // Shows that the way inside an order item is checked as well, and for the second item too.
        addRefusedRow("data.cart.items[1].lorvan.street", removed, Kind::Missing);
    }
    void refusesBrokenOrder() { verifyRefused<OrderCreateView>(m_order); }
};

LORVANS_TEST_GUILESS_MAIN(TestShopRecords)
#include "tst_shoprecords.moc"
