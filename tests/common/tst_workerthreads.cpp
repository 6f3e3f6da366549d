// The shared pool's size follows the cores the process may run on, one left for the UI
// thread, whatever the machine has.

#include "TestMain.h"
#include "common/WorkerThreads.h"

#include <QTest>
#include <QThreadPool>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void poolFitsTheAllowedCores_data() {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("threads");
        QTest::newRow("one core: still one worker") << 1 << 1;
        QTest::newRow("two cores, as on CI") << 2 << 1;
        QTest::newRow("four cores") << 4 << 3;
    }

    void poolFitsTheAllowedCores() {
#ifndef Q_OS_LINUX
        QSKIP("the cores a process may use are read on Linux only");
#else
        QFETCH(int, allowed);
        QFETCH(int, threads);
        cpu_set_t original;
        CPU_ZERO(&original);
        QCOMPARE(sched_getaffinity(0, sizeof(original), &original), 0);
        if (CPU_COUNT(&original) < allowed)
            QSKIP("this machine lets the test run on fewer cores");
        // The calling thread only (pid 0): the first `allowed` cores it may use.
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < allowed; ++cpu) {
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof(some), &some), 0);
        const int cores = WorkerThreads::availableCores();
        const int before = QThreadPool::globalInstance()->maxThreadCount();
        WorkerThreads::fitToCores();
        const int fitted = QThreadPool::globalInstance()->maxThreadCount();
        sched_setaffinity(0, sizeof(original), &original);
        QThreadPool::globalInstance()->setMaxThreadCount(before);
        QCOMPARE(cores, allowed);
        QCOMPARE(fitted, threads);
#endif
    }
};

LORVANS_TEST_MAIN(WorkerThreadsTest)

#include "tst_workerthreads.moc"
