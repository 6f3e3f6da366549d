// The pull past the top of a scroll area: a wheel turned notch after notch, or a touchpad
// swipe, is one gesture and tells pulled() once; the gesture ends when the wheel rests,
// turns down, or the touchpad's fingers come down again.

#include "TestMain.h"
#include "controls/PullGesture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// A notch of a mouse wheel (angle 120, no pixels, no phase) or a touchpad step in pixels.
void notch(QWidget *viewport, int angle = 120, Qt::ScrollPhase phase = Qt::NoScrollPhase, int pixels = 0) {
    QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(0, pixels),
                      QPoint(0, angle), Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

class PullGestureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QScrollArea> m_area;
    PullGesture *m_pull = nullptr;

private slots:
    void init() {
        m_area = std::make_unique<QScrollArea>();
        auto *content = new QWidget;
        content->setFixedSize(200, 2000);
        m_area->setWidget(content);
        m_area->resize(220, 300);
        m_area->show();
        m_pull = new PullGesture(m_area.get());
        // No gesture ends by the clock unless a test says so.
        m_pull->setRestInterval(60000);
    }
    void cleanup() { m_area.reset(); }

    void manyNotchesPullOnce_data() {
        QTest::addColumn<int>("notches");
        QTest::newRow("two") << 2;
        QTest::newRow("twenty") << 20;
        QTest::newRow("thirty-five") << 35;
    }
    void manyNotchesPullOnce() {
        QFETCH(int, notches);
        QSignalSpy pulled(m_pull, &PullGesture::pulled);
        for (int i = 0; i < notches; ++i)
            notch(m_area->viewport());
        QCOMPARE(pulled.size(), 1);
        QVERIFY(m_pull->spent());
        // Nothing above the top scrolls.
        QCOMPARE(m_area->verticalScrollBar()->value(), 0);
    }

    void oneNotchIsNotAPull() {
        QSignalSpy pulled(m_pull, &PullGesture::pulled);
        notch(m_area->viewport());
        QCOMPARE(m_pull->distance(), 60.0);
        QCOMPARE(pulled.size(), 0);
    }

    void restingEndsTheGesture() {
        QSignalSpy pulled(m_pull, &PullGesture::pulled);
        m_pull->setRestInterval(50);
        for (int i = 0; i < 5; ++i)
            notch(m_area->viewport());
        QCOMPARE(pulled.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_pull->distance(), 0.0, 5000);
        QVERIFY(!m_pull->spent());
        // The next turn is a gesture of its own.
        notch(m_area->viewport());
        notch(m_area->viewport());
        QCOMPARE(pulled.size(), 2);
    }

    void turningDownEndsTheGesture() {
        QSignalSpy pulled(m_pull, &PullGesture::pulled);
        for (int i = 0; i < 3; ++i)
            notch(m_area->viewport());
        notch(m_area->viewport(), -120);
        QCOMPARE(m_pull->distance(), 0.0);
        QVERIFY(m_area->verticalScrollBar()->value() > 0);
        m_area->verticalScrollBar()->setValue(0);
        for (int i = 0; i < 3; ++i)
            notch(m_area->viewport());
        QCOMPARE(pulled.size(), 2);
    }

    void touchpadSwipes() {
        QSignalSpy pulled(m_pull, &PullGesture::pulled);
        // One swipe in pixels: begin, many updates, end, momentum.
        notch(m_area->viewport(), 0, Qt::ScrollBegin, 0);
        for (int i = 0; i < 30; ++i)
            notch(m_area->viewport(), 24, Qt::ScrollUpdate, 12);
        notch(m_area->viewport(), 0, Qt::ScrollEnd, 0);
        for (int i = 0; i < 10; ++i)
            notch(m_area->viewport(), 12, Qt::ScrollMomentum, 6);
        QCOMPARE(pulled.size(), 1);
        // Fingers down again: a new swipe pulls again.
        notch(m_area->viewport(), 0, Qt::ScrollBegin, 0);
        for (int i = 0; i < 10; ++i)
            notch(m_area->viewport(), 24, Qt::ScrollUpdate, 12);
        QCOMPARE(pulled.size(), 2);
    }

    // A screen that rebuilds its content hands the gesture the new area; the old
    // gesture goes on in it.
    void aNewAreaKeepsTheGesture() {
        QWidget page;
        page.resize(300, 400);
        auto *first = new QScrollArea(&page);
        first->setWidget(new QWidget);
        first->widget()->setFixedSize(200, 2000);
        first->resize(220, 300);
        page.show();
        auto *pull = new PullGesture(&page);
        pull->setRestInterval(60000);
        QSignalSpy pulled(pull, &PullGesture::pulled);
        pull->setArea(first);
        for (int i = 0; i < 3; ++i)
            notch(first->viewport());
        QCOMPARE(pulled.size(), 1);
        // The content is rebuilt: a spinner stands in for a moment, then a new area.
        delete first;
        auto *spinner = new QWidget(&page);
        spinner->resize(100, 100);
        spinner->show();
        notch(spinner); // reaches the page, which keeps the gesture going
        delete spinner;
        auto *second = new QScrollArea(&page);
        second->setWidget(new QWidget);
        second->widget()->setFixedSize(200, 2000);
        second->resize(220, 300);
        second->show();
        pull->setArea(second);
        for (int i = 0; i < 10; ++i)
            notch(second->viewport());
        QCOMPARE(pulled.size(), 1);
        QCOMPARE(second->verticalScrollBar()->value(), 0);
    }
};

LORVANS_TEST_MAIN(PullGestureTest)
#include "tst_pullgesture.moc"
