#pragma once
// Work for threads of the program's own whose result comes back to an object's thread, awaited
// there:
//
//     PoolJob<T> job = PoolJob<T>::run(context, work); // work() -> T, on a worker thread
//     std::optional<T> result = co_await job;           // on the context's thread
//     PoolJob<T>::run(context, work, then);             // or then(result) there
//
// Not QtConcurrent::run and an await of its future, nor QThreadPool: those hand the task, the
// result and the pool's own list of waiting threads over through locks and reference counts
// inside QtCore, which ThreadSanitizer cannot see in an uninstrumented Qt, and no frame of
// their stacks has a name a suppression could take without hiding every race on a pool
// thread. Here every hand-over is ours: the workers' mutex and condition, the job's mutex, and
// ThreadHandOver where the answer is queued. The result comes on a later turn of the context's
// thread, by a call queued to it. When the context goes first, the result is dropped and an
// awaiting coroutine is resumed as it goes, with none: it must touch nothing of the context
// then. A job may be awaited after it ended (its result waits for it) or never. The work
// touches nothing but what it holds.

#include "common/ThreadHandOver.h"
#include "common/WorkerThreads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The workers: one fewer than the cores the process may run on (one at least), each started
// when a task finds no idle one, kept to the end of the program. The application's end waits for the tasks
// started (as it does for Qt's global pool); the process's end stops the idle workers.
class PoolWorkers {
public:
    struct Task {
        virtual ~Task() = default;
        virtual void run() = 0;
    };

    static PoolWorkers &instance() {
        static PoolWorkers workers;
        return workers;
    }

    void start(std::unique_ptr<Task> task) {
        const std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(task));
        if (m_queue.size() > m_idle && m_threads.size() < m_max)
            m_threads.emplace_back([this] { work(); });
        else
            m_ready.notify_one();
    }

    // The most workers there will be.
    std::size_t maxThreads() const { return m_max; }

    // Held by a worker while it queues an answer to another thread.
    std::mutex &postingLock() { return m_posting; }

    // Until no task is queued or running.
    void waitForDone() {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
    }

    ~PoolWorkers() {
        {
            const std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    PoolWorkers()
        : m_max(std::size_t(std::max(1, WorkerThreads::availableCores() - 1))) {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { instance().waitForDone(); });
    }

    void work() {
        std::unique_lock lock(m_lock);
        for (;;) {
            ++m_idle;
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_queue.empty())
                return;
            std::unique_ptr<Task> task = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
            lock.unlock();
            task->run();
            task.reset();
            lock.lock();
            --m_running;
            if (m_queue.empty() && m_running == 0)
                m_done.notify_all();
        }
    }

    const std::size_t m_max;
    std::mutex m_lock;
    std::mutex m_posting;
    std::condition_variable m_ready;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<Task>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_running = 0;
    bool m_stopping = false;
};

template <typename T> class PoolJob {
    struct State {
        std::mutex lock;
        QObject *context = nullptr; // under lock: null once it went
        std::optional<T> result;    // under lock
        // The context's thread only.
        bool ended = false; // answered, or the context went
        std::coroutine_handle<> waiter;
        std::function<void(T)> then;
        QMetaObject::Connection gone;

        void end() {
            ended = true;
            QObject::disconnect(gone);
            gone = {};
            if (then) {
                std::optional<T> answer;
                {
                    const std::lock_guard guard(lock);
                    answer = std::exchange(result, std::nullopt);
                }
                if (answer)
                    std::exchange(then, {})(std::move(*answer));
                then = {};
            } else if (waiter) {
                std::exchange(waiter, {}).resume();
            }
        }
    };

    template <typename Work> class Task final : public PoolWorkers::Task {
    public:
        Task(std::shared_ptr<State> state, Work work)
            : m_state(std::move(state))
            , m_work(std::move(work)) {}
        void run() override {
            T value = m_work();
            const std::lock_guard guard(m_state->lock);
            if (!m_state->context)
                return;
            m_state->result.emplace(std::move(value));
            ThreadHandOver::handOver(m_state.get());
            // One worker at a time: the receiving thread's queue of posted events grows under a
            // lock inside QtCore, which the workers would otherwise seem to race on.
            const std::lock_guard posting(PoolWorkers::instance().postingLock());
            QMetaObject::invokeMethod(
                m_state->context,
                [state = m_state] {
                    ThreadHandOver::takeOver(state.get());
                    if (!state->ended)
                        state->end();
                },
                Qt::QueuedConnection);
        }

    private:
        std::shared_ptr<State> m_state;
        Work m_work;
    };

public:
    // None: awaits as if its context had gone.
    PoolJob() = default;
    PoolJob(const PoolJob &other)
        : m_state(other.m_state) {}
    PoolJob &operator=(const PoolJob &other) {
        m_state = other.m_state;
        m_suspended = false;
        return *this;
    }
    ~PoolJob() {
        // A frame that goes while it waits here is not resumed.
        if (m_suspended && m_state)
            m_state->waiter = {};
    }

    template <typename Work> static PoolJob run(QObject *context, Work work) {
        PoolJob job;
        job.m_state = std::make_shared<State>();
        State *state = job.m_state.get();
        state->context = context;
        // Direct: it runs as the context goes, before the context's queued calls are dropped.
        state->gone = QObject::connect(context, &QObject::destroyed, [state = job.m_state] {
            {
                const std::lock_guard guard(state->lock);
                state->context = nullptr;
                state->result.reset();
            }
            if (!state->ended)
                state->end();
        });
        PoolWorkers::instance().start(std::make_unique<Task<Work>>(job.m_state, std::move(work)));
        return job;
    }

    // Without a coroutine: then(result) on the context's thread, never once the context went.
    template <typename Work, typename Then> static void run(QObject *context, Work work, Then then) {
        PoolJob job = run(context, std::move(work));
        job.m_state->then = std::move(then);
    }

    bool await_ready() const noexcept { return !m_state || m_state->ended; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_suspended = true;
        m_state->waiter = handle;
    }
    std::optional<T> await_resume() {
        m_suspended = false;
        if (!m_state)
            return std::nullopt;
        const std::lock_guard guard(m_state->lock);
        return std::exchange(m_state->result, std::nullopt);
    }

private:
    std::shared_ptr<State> m_state;
    bool m_suspended = false;
};
