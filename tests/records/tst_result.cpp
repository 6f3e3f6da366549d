// The value-or-error type that records and requests return.

#include "TestMain.h"
#include "common/Result.h"

#include <QString>
#include <QTest>
#include <memory>

namespace {

// Exercises Result through two small functions, one that yields a number and one that has no value
// to give. half() succeeds for even input and returns an error text for odd input, and check()
// fails on request. The test slots then look at both outcomes through the accessors.
Result<int, QString> half(int n) {
    if (n % 2 != 0)
        return Unexpected(QStringLiteral("odd: ") + QString::number(n));
    return n / 2;
}

Result<void, QString> check(bool ok) {
    if (!ok)
        return Unexpected(QStringLiteral("refused"));
    // Empty braces mean success when there is no value to return.
    return {};
}

} // namespace

class TestResult : public QObject {
    Q_OBJECT

private slots:
    void holdsValueOrError() {
        const auto good = half(8);
        QVERIFY(good.hasValue());
        QVERIFY(bool(good));
        QCOMPARE(good.value(), 4);
        QCOMPARE(*good, 4);
        QCOMPARE(good.valueOr(-1), 4);

        const auto bad = half(7);
        QVERIFY(!bad.hasValue());
        QVERIFY(!bad);
        QCOMPARE(bad.error(), QStringLiteral("odd: 7"));
        // With an error inside, valueOr() gives the fallback; half(8) above ignored the same -1
        // and gave 4.
        QCOMPARE(bad.valueOr(-1), -1);
    }

    // Same type on both sides: the Unexpected wrapper decides which one it is.
    void tellsSidesOfSameType() {
        const Result<QString, QString> value(QStringLiteral("x"));
        const Result<QString, QString> error(Unexpected(QStringLiteral("x")));
        QVERIFY(value.hasValue());
        QCOMPARE(value.value(), QStringLiteral("x"));
        QVERIFY(!error.hasValue());
        QCOMPARE(error.error(), QStringLiteral("x"));
    }

    void movesOutMoveOnlyValue() {
        Result<std::unique_ptr<int>, QString> owned(std::make_unique<int>(5));
        QCOMPARE(*owned->get(), 5);
        // value() on the moved Result hands the pointer over. Without std::move this would need a
        // copy, which unique_ptr does not allow.
        const std::unique_ptr<int> taken = std::move(owned).value();
        QCOMPARE(*taken, 5);
    }

    void reportsVoidOutcome() {
        QVERIFY(check(true).hasValue());
        const auto refused = check(false);
        QVERIFY(!refused);
        QCOMPARE(refused.error(), QStringLiteral("refused"));
    }
};

LORVANS_TEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
