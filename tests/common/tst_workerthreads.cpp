// The client's workers follow the cores the process may run on, one left for the UI thread,
// whatever the machine has; Qt's own pool, which its painting waits for, is never taken by
// the client's work.

#include "TestMain.h"
#include "common/PoolJob.h"
#include "common/WorkerThreads.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void poolFitsTheAllowedCores_data() {
        QTest::addColumn<int>("allowed");
        QTest::newRow("one core") << 1;
        QTest::newRow("two cores, as on CI") << 2;
        QTest::newRow("four cores") << 4;
    }

    void poolFitsTheAllowedCores() {
#ifndef Q_OS_LINUX
        QSKIP("the cores a process may use are read on Linux only");
#else
        QFETCH(int, allowed);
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
        const int qts = QThreadPool::globalInstance()->maxThreadCount();
        sched_setaffinity(0, sizeof(original), &original);
        QThreadPool::globalInstance()->setMaxThreadCount(before);
        QCOMPARE(cores, allowed);
        QCOMPARE(qts, allowed);
#endif
    }

    // Every worker of the client busy (posters decoding, markers drawing) must not hold up a
    // paint on the UI thread: Qt's raster engine hands pieces of a large scaled draw to its
    // global pool and waits for them.
    void aPaintDoesNotWaitForTheClientsWork() {
        const int threads = int(PoolWorkers::instance().maxThreads());
        QSemaphore gate;
        QSemaphore started;
        QObject context;
        for (int i = 0; i < threads; ++i)
            PoolJob<int>::run(&context, [&] {
                started.release();
                gate.acquire();
                return 0;
            });
        QVERIFY(started.tryAcquire(threads, 30000));
        // Should the paint wait for the workers after all, a watchdog frees them so that the
        // test fails instead of hanging.
        std::atomic<bool> painted{false};
        std::atomic<bool> rescued{false};
        std::thread watchdog([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!painted && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!painted)
                rescued = true;
            gate.release(threads);
        });
        QImage tile(256, 256, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::darkGreen);
        QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::black);
        {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(1.3, 1.3);
            for (int i = 0; i < 12; ++i)
                painter.drawImage(QRectF(i * 60.0, 10.0, 400.0, 400.0), tile);
        }
        painted = true;
        watchdog.join();
        PoolWorkers::instance().waitForDone();
        QVERIFY2(!rescued, "the paint waited for the client's workers");
        QCOMPARE(frame.pixelColor(640, 300), QColor(Qt::darkGreen));
    }
};

LORVANS_TEST_MAIN(WorkerThreadsTest)

#include "tst_workerthreads.moc"
