// Throughput and time left of a transfer from timed byte counts.

#include "TestMain.h"
#include "api/TransferMeter.h"

#include <QTest>

using namespace std::chrono_literals;

class TransferMeterTest : public QObject {
    Q_OBJECT

private slots:
    void rateAndTimeLeft_data() {
        QTest::addColumn<QList<QPoint>>("samples"); // (ms, bytes)
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("secondsLeft"); // -1: none
        // Total is 10 000 bytes throughout; the window is 5 s.
        QTest::newRow("nothing yet") << QList<QPoint>{} << 0.0 << qint64(-1);
        QTest::newRow("steady 1000 B/s") << QList<QPoint>{{1000, 1000}, {2000, 2000}} << 1000.0 << qint64(8);
        QTest::newRow("rounded up") << QList<QPoint>{{3000, 3000}, {3500, 3700}} << 3700.0 / 3.5 << qint64(6);
        // Fast at first, then stalled: the rate over the last 5 s only.
        QTest::newRow("a stall lowers the rate")
            << QList<QPoint>{{1000, 5000}, {2000, 6000}, {7000, 6000}, {8000, 6000}} << 0.0 << qint64(-1);
        QTest::newRow("done") << QList<QPoint>{{1000, 10000}} << 10000.0 << qint64(0);
        QTest::newRow("past the total is the total") << QList<QPoint>{{1000, 20000}} << 10000.0 << qint64(0);
        // A chunk sent again: counting starts over from its start.
        QTest::newRow("going back") << QList<QPoint>{{1000, 4000}, {2000, 2000}, {3000, 4000}} << 2000.0
                                    << qint64(3);
    }
    void rateAndTimeLeft() {
        QFETCH(QList<QPoint>, samples);
        QFETCH(double, rate);
        QFETCH(qint64, secondsLeft);
        TransferMeter meter(5s);
        meter.start(10000, 0);
        for (const QPoint &s : samples)
            meter.add(s.y(), s.x());
        QVERIFY2(qAbs(meter.bytesPerSecond() - rate) < 0.001,
                 qPrintable(QString::number(meter.bytesPerSecond())));
        QCOMPARE(meter.secondsLeft().value_or(-1), secondsLeft);
    }

    void emptyTransferHasNothingLeft() {
        TransferMeter meter;
        meter.start(0, 100);
        QCOMPARE(meter.secondsLeft().value_or(-1), 0);
        QCOMPARE(meter.done(), 0);
    }
};

LORVANS_TEST_GUILESS_MAIN(TransferMeterTest)
#include "tst_transfermeter.moc"
