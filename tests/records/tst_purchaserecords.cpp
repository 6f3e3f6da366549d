// The library's answer: purchases, their ways and raw files, the prices and sizes it
// refuses, the keys it leaves alone, and the download answer.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/PurchaseAmounts.h"
#include "records/PurchasedDownload.h"
#include "records/PurchasedModel.h"

#include <QTest>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Each test reads one saved answer, whole or with a single key changed through withValue, and
// checks either the record that comes out or the kind of error. The changed answers go through
// PurchasedModel::fromJson, so a row covers the whole path from the outer data list down to one
// raw file. Qt Test runs a slot once for each row of the slot with the same name and the ending
// _data, so the two names must stay in step. The download answer is the exception: its rows carry
// whole objects of their own and do not touch m_answer.
class TestPurchaseRecords : public QObject {
    Q_OBJECT

    QJsonObject m_answer;

private slots:
    // Qt Test calls this once before the other slots, so they all start from the same answer.
    // Tests must change a copy and leave m_answer as it was read, or later rows would depend on
    // earlier ones.
    void initTestCase() { m_answer = fixture(u"purchased.json"_s); }

    // Pins the fixture's values field by field. Both list sizes are checked before at() is used,
    // because a failed check leaves the slot, while at() past the end would stop the whole
    // program.
    void readsPurchases() {
        const auto model = PurchasedModel::fromJson(m_answer);
        QVERIFY2(model, qUtf8Printable(model ? QString() : model.error().message()));
        QCOMPARE(model->data().size(), 2);
        const PurchasedItem &first = model->data().at(0);
        QCOMPARE(first.price(), 1500.5);
        const PurchasedLorvan &way = first.lorvan();
        QCOMPARE(way.uuid(), u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s);
        QCOMPARE(way.street(), u"Tverskaya St, Moscow"_s);
        QCOMPARE(way.poster().poster250(), u"https://media.example.com/posters/7c9e/250.webp"_s);
        QCOMPARE(way.raw().size(), 3);
        QCOMPARE(way.raw().at(0).uuid(), u"raw-1"_s);
        // 1024 * 1024 * 1024 bytes, a size that has to arrive as an exact whole number.
        QCOMPARE(way.raw().at(0).size(), 1073741824);
        QCOMPARE(way.raw().at(0).info(), std::optional<QString>(u"Front camera, 4K, 30 fps"_s));
        QCOMPARE(way.raw().at(1).info(), std::nullopt); // null
        QCOMPARE(way.raw().at(2).info(), std::nullopt); // absent
        QCOMPARE(way.raw().at(2).uuid(), u"raw-3"_s);
        // An empty raw list is a valid purchase. A raw key that is absent or null is not, as the
        // refused rows below show.
        QVERIFY(model->data().at(1).lorvan().raw().isEmpty());
        // A price of zero is a real price and must not be taken for a missing one.
        QCOMPARE(model->data().at(1).price(), 0.0);
    }

    // Nothing shows these, so whatever shape they come in the library still shows.
    void leavesUnusedKeysAlone_data() {
        // Each row changes one path. The value "removed" takes the key out, while a default
        // QJsonValue() leaves the key in place holding null, so the two are different cases.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("order absent") << u"data[0].order"_s << removed;
        QTest::newRow("order a text") << u"data[0].order"_s << QJsonValue(u"A-17"_s);
        QTest::newRow("order cart renamed") << u"data[0].order.cart"_s << removed;
        QTest::newRow("order total a text") << u"data[0].order.total_amount"_s << QJsonValue(u"1500.50"_s);
        QTest::newRow("currency a number") << u"data[0].currency"_s << QJsonValue(643);
        QTest::newRow("purchased_at null") << u"data[0].purchased_at"_s << QJsonValue();
        QTest::newRow("time a number") << u"data[0].lorvan.time"_s << QJsonValue(1717236900);
        QTest::newRow("file a number") << u"data[0].lorvan.raw[0].file"_s << QJsonValue(3);
        QTest::newRow("log absent") << u"log"_s << removed;
        QTest::newRow("info an object") << u"info"_s << QJsonValue(QJsonObject{{u"a"_s, 1}});
    }
    // Reading must succeed, and the first way must still have its three raw files, so an odd
    // neighbour key neither fails the answer nor costs it any entries.
    void leavesUnusedKeysAlone() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        const auto model = PurchasedModel::fromJson(withValue(m_answer, path, value));
        QVERIFY2(model, qUtf8Printable(model ? QString() : model.error().message()));
        QCOMPARE(model->data().at(0).lorvan().raw().size(), 3);
    }

    // An absent key gives Missing. A key that is present with the wrong shape gives WrongType, and
    // null counts as present: street set to null is WrongType, street removed is Missing.
    void refusesBrokenAnswer_data() {
        addRefusedColumns();
        addRefusedRow(u"data"_s, removed, Kind::Missing);
        addRefusedRow(u"data"_s, QJsonValue(QJsonObject()), Kind::WrongType);
        addRefusedRow(u"data[0]"_s, u"purchase"_s, Kind::WrongType);
        addRefusedRow(u"data[0].lorvan"_s, removed, Kind::Missing);
        addRefusedRow(u"data[0].lorvan.uuid"_s, removed, Kind::Missing);
        addRefusedRow(u"data[0].lorvan.uuid"_s, 7, Kind::WrongType);
        addRefusedRow(u"data[0].lorvan.street"_s, QJsonValue(), Kind::WrongType);
        addRefusedRow(u"data[0].lorvan.poster"_s, removed, Kind::Missing);
        addRefusedRow(u"data[0].lorvan.poster.poster_250"_s, removed, Kind::Missing);
        addRefusedRow(u"data[0].lorvan.raw"_s, removed, Kind::Missing);
        addRefusedRow(u"data[0].lorvan.raw"_s, QJsonValue(), Kind::WrongType);
        // Broken at index 1 on purpose: a reader that checked only the first raw file would let
        // this row through.
        addRefusedRow(u"data[0].lorvan.raw[1]"_s, 5, Kind::WrongType);
        addRefusedRow(u"data[0].lorvan.raw[1].uuid"_s, removed, Kind::Missing);
        // The info of a raw file may be null or absent, but once it has a value that value must be
        // text.
        addRefusedRow(u"data[0].lorvan.raw[0].info"_s, 12, Kind::WrongType);
    }
    void refusesBrokenAnswer() { verifyRefused<PurchasedModel>(m_answer); }

    // A price or size that is missing, negative, not a number or absurd: the answer is
    // not what the library takes it for, and nothing of it is shown.
    void refusesBadAmounts_data() {
        // Apart from an absent key, every refused price here is WrongType, even one that is a
        // proper number outside the range. The shop's records report such a price as OutOfRange,
        // so the kinds cannot be copied from one test to the other.
        addRefusedColumns();
        const QString price = u"data[0].price"_s;
        addRefusedRow(price, removed, Kind::Missing);
        addRefusedRow(price, QJsonValue(), Kind::WrongType);
        addRefusedRow(price, u"-1.00"_s, Kind::WrongType);
        addRefusedRow(price, -0.01, Kind::WrongType);
        addRefusedRow(price, u"free"_s, Kind::WrongType);
        // Number parsers, Qt's own included, can read "nan" and "inf" as doubles, so a successful
        // conversion is not enough to accept a price.
        addRefusedRow(price, u"nan"_s, Kind::WrongType);
        addRefusedRow(price, u"inf"_s, Kind::WrongType);
        addRefusedRow(price, u"1e300"_s, Kind::WrongType);
        // The first whole number past the limit. Exactly 1000000000 is accepted further down, so
        // the bound is inclusive.
        addRefusedRow(price, 1e9 + 1, Kind::WrongType);
        addRefusedRow(price, true, Kind::WrongType);
        addRefusedRow(price, QJsonValue(QJsonArray{1}), Kind::WrongType);
        const QString size = u"data[0].lorvan.raw[2].size"_s;
        addRefusedRow(size, removed, Kind::Missing);
        addRefusedRow(size, QJsonValue(), Kind::WrongType);
        addRefusedRow(size, -1, Kind::WrongType);
        // Price may come as text, but size may not, even when the text is a plain number.
        addRefusedRow(size, u"1024"_s, Kind::WrongType);
        addRefusedRow(size, 10.5, Kind::NotInteger);
        // 1e30 has no fraction, yet it is far beyond a 64-bit integer (about 9.2e18), so it fails
        // as NotInteger before any size limit matters.
        addRefusedRow(size, 1e30, Kind::NotInteger);
        // The constant becomes a double before it is doubled, so the product cannot overflow an
        // integer. WrongType here shows that the size limit refused it, not the integer check.
        addRefusedRow(size, double(PurchaseAmounts::kMaxFileSize) * 2, Kind::WrongType);
    }
    void refusesBadAmounts() { verifyRefused<PurchasedModel>(m_answer); }

    // The other side of the refused amounts: both ends of each range belong to it. If a limit
    // moves, these rows and the refused ones must move together.
    void acceptsAmountsAtTheirBounds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("price 0 text") << u"data[0].price"_s << QJsonValue(u"0.00"_s);
        QTest::newRow("price a number") << u"data[0].price"_s << QJsonValue(99.9);
        QTest::newRow("price at the bound") << u"data[0].price"_s << QJsonValue(u"1000000000"_s);
        QTest::newRow("size 0") << u"data[0].lorvan.raw[2].size"_s << QJsonValue(0);
        QTest::newRow("size at the bound")
            << u"data[0].lorvan.raw[2].size"_s << QJsonValue(double(PurchaseAmounts::kMaxFileSize));
    }
    // Checks only that the answer is read; the values themselves are compared in readsPurchases.
    void acceptsAmountsAtTheirBounds() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        const auto model = PurchasedModel::fromJson(withValue(m_answer, path, value));
        QVERIFY2(model, qUtf8Printable(model ? QString() : model.error().message()));
    }

    // Only text under data is an address. A url inside an object is not dug out, and an empty text
    // stays a present but empty address, distinct from having none.
    void readsDownloadAddress_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("text") << QJsonObject{{u"data"_s, u"https://cdn.example.com/f?t=1"_s}}
                              << std::optional<QString>(u"https://cdn.example.com/f?t=1"_s);
        QTest::newRow("empty text") << QJsonObject{{u"data"_s, u""_s}} << std::optional<QString>(u""_s);
        QTest::newRow("number") << QJsonObject{{u"data"_s, 5}} << std::optional<QString>();
        QTest::newRow("object") << QJsonObject{{u"data"_s, QJsonObject{{u"url"_s, u"https://a.b"_s}}}}
                                << std::optional<QString>();
        QTest::newRow("null") << QJsonObject{{u"data"_s, QJsonValue()}} << std::optional<QString>();
        QTest::newRow("absent") << QJsonObject{} << std::optional<QString>();
    }
    // This fromJson returns the record itself and not a result with an error, so a broken answer
    // shows only as an address without a value.
    void readsDownloadAddress() {
        QFETCH(QJsonObject, answer);
        QFETCH(std::optional<QString>, address);
        QCOMPARE(PurchasedDownload::fromJson(answer).address(), address);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after it, and that include
// carries this file's name, so renaming the file means changing the include too.
LORVANS_TEST_GUILESS_MAIN(TestPurchaseRecords)
#include "tst_purchaserecords.moc"
