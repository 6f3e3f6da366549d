// The answers of the payment requests: a created payment read, its payment method null or
// missing read as empty, refused when its address is missing or a key has another type; the
// capture's answer confirmed only by the text "succeeded".

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/PaymentCapture.h"
#include "records/PaymentModel.h"

#include <QTest>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Checks the two payment answers, which differ in how they treat bad input. PaymentModel::fromJson
// returns a result that may hold an error, so its tests ask for success first and send broken
// copies of m_payment through verifyRefused. PaymentCapture::fromJson gives an object directly,
// and whatever does not confirm the capture shows as succeeded() being false. m_payment is loaded
// once by initTestCase and is edited only through copies.
class TestPaymentModel : public QObject {
    Q_OBJECT

    QJsonObject m_payment;

private slots:
    void initTestCase() { m_payment = fixture(u"payment.json"_s); }

    void readsPayment() {
        const auto answer = PaymentModel::fromJson(m_payment);
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->log(), QString());
        QVERIFY(answer->info().isNull());
        const PaymentData payment = answer->data();
        QCOMPARE(payment.id(), 5);
        QCOMPARE(payment.order(), u"0b6c1c4e-2f1d-4c55-9a57-0e8f1f7c2a11"_s);
        // The amount stays a text, so the trailing zero of 12.50 survives; a JSON number in its
        // place is refused below.
        QCOMPARE(payment.amount(), u"12.50"_s);
        QCOMPARE(payment.currency(), u"EUR"_s);
        QCOMPARE(payment.provider(), u"TOCH"_s);
        QCOMPARE(payment.status(), u"pending"_s);
        QCOMPARE(payment.paymentMethod(), QString());
        QCOMPARE(payment.transactionId(), u"t-77"_s);
        QCOMPARE(payment.paymentUrl(), u"https://pay.example.com/checkout/5"_s);
        QCOMPARE(payment.createdAt(), u"2027-01-04T20:00:00Z"_s);
    }

    void paymentMethod_data() {
        QTest::addColumn<QJsonValue>("method");
        QTest::addColumn<QString>("read");
        // Null and absent lead to the same empty text, so a caller of paymentMethod() can't tell
        // them apart.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("missing") << removed << QString();
        QTest::newRow("text") << QJsonValue(u"bank_card"_s) << u"bank_card"_s;
    }
    void paymentMethod() {
        QFETCH(QJsonValue, method);
        QFETCH(QString, read);
        const auto answer = PaymentModel::fromJson(withValue(m_payment, u"data.payment_method"_s, method));
        QVERIFY(answer);
        QCOMPARE(answer->data().paymentMethod(), read);
    }

    // The keys the client does not use may be missing; only the address must be there.
    void onlyTheAddressIsRequired() {
        // log is left out as well, so nothing outside data is needed either.
        const auto answer = PaymentModel::fromJson(
            QJsonObject{{u"data"_s, QJsonObject{{u"payment_url"_s, u"https://x.example"_s}}}});
        QVERIFY2(answer, qUtf8Printable(answer ? QString() : answer.error().message()));
        QCOMPARE(answer->data().paymentUrl(), u"https://x.example"_s);
    }

    void refusesBrokenPayment_data() {
        addRefusedColumns();
        addRefusedRow(u"data"_s, removed, Kind::Missing);
        addRefusedRow(u"data"_s, u"https://pay.example.com"_s, Kind::WrongType);
        addRefusedRow(u"data.payment_url"_s, removed, Kind::Missing);
        // The address may be neither absent nor null, but the kinds differ: Missing for the first,
        // WrongType for the second.
        addRefusedRow(u"data.payment_url"_s, QJsonValue(), Kind::WrongType);
        addRefusedRow(u"data.payment_url"_s, QJsonObject{{u"href"_s, u"https://x"_s}}, Kind::WrongType);
        // id is optional but typed: the text 5 is WrongType, and the number 5.5 is NotInteger.
        addRefusedRow(u"data.id"_s, u"5"_s, Kind::WrongType);
        addRefusedRow(u"data.id"_s, 5.5, Kind::NotInteger);
        addRefusedRow(u"data.amount"_s, 12.5, Kind::WrongType);
        // Null is accepted for the payment method, a number is not.
        addRefusedRow(u"data.payment_method"_s, 3, Kind::WrongType);
        addRefusedRow(u"log"_s, 1, Kind::WrongType);
    }
    void refusesBrokenPayment() { verifyRefused<PaymentModel>(m_payment); }

    void capture_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("succeeded") << QJsonObject{{u"data"_s, u"succeeded"_s}} << true;
        QTest::newRow("pending") << QJsonObject{{u"data"_s, u"pending"_s}} << false;
        // The comparison is exact: a capital letter or a blank at the end already prevents the
        // confirmation.
        QTest::newRow("capitals") << QJsonObject{{u"data"_s, u"Succeeded"_s}} << false;
        QTest::newRow("blank after") << QJsonObject{{u"data"_s, u"succeeded "_s}} << false;
        QTest::newRow("true") << QJsonObject{{u"data"_s, true}} << false;
        // The word inside a list does not count; data itself must be the text.
        QTest::newRow("list") << QJsonObject{{u"data"_s, QJsonArray{u"succeeded"_s}}} << false;
        QTest::newRow("other key") << QJsonObject{{u"status"_s, u"succeeded"_s}} << false;
        QTest::newRow("empty") << QJsonObject{} << false;
    }
    void capture() {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, succeeded);
        // There is no error to check first, so even the empty object can be asked and answers
        // false.
        QCOMPARE(PaymentCapture::fromJson(answer).succeeded(), succeeded);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestPaymentModel)
#include "tst_payment_model.moc"
