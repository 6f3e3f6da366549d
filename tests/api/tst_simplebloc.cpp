// The small value machine: new values are published with their time, repeats are not.

#include "TestMain.h"
#include "simple/SimpleBloc.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

class SimpleBlocTest : public QObject {
    Q_OBJECT
private slots:
    void startsInitial();
    void publishesNewValuesOnly_data();
    void publishesNewValuesOnly();
    void stampsCreationTime();
};

void SimpleBlocTest::startsInitial() {
    SimpleBloc bloc;
    QVERIFY(bloc.state().is<SimpleInitial>());
    // Asking for a type the state doesn't hold gives a null pointer.
    QVERIFY(!bloc.state().get<SimpleSuccessfulState>());
}

// A value is compared with the latest one only, not with all earlier ones: 1, 2, 1, 1, 2 loses
// just the repeated 1.
void SimpleBlocTest::publishesNewValuesOnly_data() {
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QList<int>>("published");
    QTest::newRow("same twice") << QList<int>{3, 3} << QList<int>{3};
    // The first 0 must be published, so the initial state may not pass for a value of 0.
    QTest::newRow("zero first") << QList<int>{0, 0, 1} << QList<int>{0, 1};
    QTest::newRow("back and forth") << QList<int>{1, 2, 1, 1, 2} << QList<int>{1, 2, 1, 2};
    QTest::newRow("negative") << QList<int>{-1, -1, 5} << QList<int>{-1, 5};
}

void SimpleBlocTest::publishesNewValuesOnly() {
    QFETCH(QList<int>, sent);
    QFETCH(QList<int>, published);
    SimpleBloc bloc;
    QList<int> seen;
    connect(&bloc, &SimpleBloc::stateChanged, this, [&seen](const SimpleState &s) {
        // On failure this leaves only the lambda, which protects the next line from a null
        // pointer; the test still counts as failed.
        QVERIFY(s.get<SimpleSuccessfulState>());
        seen << s.get<SimpleSuccessfulState>()->value;
    });
    for (int v : sent)
        bloc.add(UpdateSimpleEvent(v));
    // No event loop runs in between, so add() has to publish before it returns.
    QCOMPARE(seen, published);
    QCOMPARE(bloc.state().get<SimpleSuccessfulState>()->value, published.last());
}

void SimpleBlocTest::stampsCreationTime() {
    SimpleBloc bloc;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    bloc.add(UpdateSimpleEvent(7));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const SimpleSuccessfulState *s = bloc.state().get<SimpleSuccessfulState>();
    QVERIFY(s);
    // Both bounds are inclusive, because all three times may fall in the same millisecond.
    QVERIFY(s->createdMs >= before && s->createdMs <= after);
    // A repeat keeps the first state, time stamp included.
    const SimpleSuccessfulState first = *s;
    bloc.add(UpdateSimpleEvent(7));
    QCOMPARE(*bloc.state().get<SimpleSuccessfulState>(), first);
}

LORVANS_TEST_GUILESS_MAIN(SimpleBlocTest)
#include "tst_simplebloc.moc"
