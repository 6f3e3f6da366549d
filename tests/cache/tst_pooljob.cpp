// PoolJob, the work on worker threads the caches, the chunk transfer and the player await: the
// work runs on a worker thread, its answer comes once, on the context's thread and on a later turn,
// waits for an await that comes after it, and never comes once the context went (a waiting
// coroutine is resumed with none as it goes). Also a program of the ThreadSanitizer run.

#include "TestMain.h"
#include "TestSupport.h"
#include "common/PoolJob.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <semaphore>

using TestSupport::waitUntil;

namespace {

struct Answer {
    std::optional<int> value;
    QThread *thread = nullptr;
    bool done = false;
};

// Parameters, unlike lambda captures, live in the coroutine frame.
QCoro::Task<> awaitInto(PoolJob<int> job, std::shared_ptr<Answer> out) {
    out->value = co_await job;
    out->thread = QThread::currentThread();
    out->done = true;
}

// Every task of the workers ended (each queued its answer before it ended), and what they
// queued delivered.
void finishPool() {
    PoolWorkers::instance().waitForDone();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestPoolJob : public QObject {
    Q_OBJECT

private slots:
    void answersOnTheContextThreadOnALaterTurn() {
        QObject context;
        std::atomic<QThread *> worker = nullptr;
        // A capture that can only be moved: the work is never copied.
        auto seven = std::make_unique<int>(7);
        PoolJob<int> job = PoolJob<int>::run(&context, [&worker, seven = std::move(seven)] {
            worker = QThread::currentThread();
            return *seven * 6;
        });
        auto answer = std::make_shared<Answer>();
        awaitInto(job, answer);
        QVERIFY(!answer->done);
        QVERIFY(waitUntil([&] { return answer->done; }));
        QCOMPARE(answer->value, std::optional<int>(42));
        QCOMPARE(answer->thread, QThread::currentThread());
        QVERIFY(worker.load() != nullptr);
        QVERIFY(worker.load() != QThread::currentThread());
    }

    // Started ahead (the next chunk while this one is on the wire): the answer waits for it.
    void answerWaitsForALateAwait() {
        QObject context;
        PoolJob<int> job = PoolJob<int>::run(&context, [] { return 5; });
        finishPool();
        auto answer = std::make_shared<Answer>();
        awaitInto(job, answer);
        QVERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<int>(5));
    }

    void thenRunsOnTheContextThread() {
        QObject context;
        QThread *thread = nullptr;
        int calls = 0;
        int got = 0;
        PoolJob<int>::run(
            &context, [] { return 3; },
            [&](int value) {
                ++calls;
                got = value;
                thread = QThread::currentThread();
            });
        QCOMPARE(calls, 0);
        QVERIFY(waitUntil([&] { return calls == 1; }));
        finishPool();
        QCOMPARE(calls, 1);
        QCOMPARE(got, 3);
        QCOMPARE(thread, QThread::currentThread());
    }

    // The context goes while the work runs: the waiting coroutine is resumed with none as it
    // goes, a then-call never comes, and the work's end finds nothing to answer.
    void contextGoingEndsTheWait() {
        auto *context = new QObject;
        std::binary_semaphore release(0);
        std::atomic<int> ran = 0;
        PoolJob<int> job = PoolJob<int>::run(context, [&] {
            release.acquire();
            ++ran;
            return 1;
        });
        bool thenCalled = false;
        PoolJob<int>::run(
            context, [&] { return ++ran; }, [&](int) { thenCalled = true; });
        auto answer = std::make_shared<Answer>();
        awaitInto(job, answer);
        QVERIFY(!answer->done);
        delete context;
        QVERIFY(answer->done);
        QCOMPARE(answer->value, std::nullopt);
        release.release();
        finishPool();
        QCOMPARE(ran.load(), 2);
        QVERIFY(!thenCalled);
    }

    // Many at once, half of whose contexts go meanwhile: each live one answers once with its
    // own value, none of the others.
    void manyJobsEachAnswerOnce() {
        constexpr int kJobs = 200;
        std::vector<std::unique_ptr<QObject>> contexts;
        std::vector<std::shared_ptr<Answer>> answers;
        std::vector<int> thenCalls(kJobs, 0);
        for (int i = 0; i < kJobs; ++i) {
            contexts.push_back(std::make_unique<QObject>());
            PoolJob<int> job = PoolJob<int>::run(contexts.back().get(), [i] { return i * 2; });
            answers.push_back(std::make_shared<Answer>());
            awaitInto(job, answers.back());
            PoolJob<int>::run(
                contexts.back().get(), [i] { return i; },
                [&thenCalls, i](int value) {
                    if (value == i)
                        ++thenCalls[i];
                });
        }
        for (int i = 1; i < kJobs; i += 2)
            contexts[i].reset();
        QVERIFY(waitUntil([&] {
            return std::all_of(answers.begin(), answers.end(), [](const auto &a) { return a->done; });
        }));
        finishPool();
        for (int i = 0; i < kJobs; ++i) {
            const bool live = i % 2 == 0;
            QCOMPARE(answers[i]->value, live ? std::optional<int>(i * 2) : std::nullopt);
            QCOMPARE(thenCalls[i], live ? 1 : 0);
        }
    }

    // None started: awaits at once, as if its context had gone.
    void noneAwaitsAsGone() {
        auto answer = std::make_shared<Answer>();
        awaitInto(PoolJob<int>(), answer);
        QVERIFY(answer->done);
        QCOMPARE(answer->value, std::nullopt);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestPoolJob)
#include "tst_pooljob.moc"
