/*
 * Suspends a job's coroutine until a signal arrives or the job is destroyed, and uses that to send
 * one POST event and wait for its answer.
 */
#include "QueueJob.h"

#include "api/ApiPostBloc.h"

#include <QPointer>

QueueJob::Wake::~Wake() {
    QObject::disconnect(m_signalled);
    QObject::disconnect(m_gone);
    // A resume already queued shares this handle; once emptied, it cannot resume a frame that is
    // gone.
    if (m_pending)
        *m_pending = {};
}

void QueueJob::Wake::await_suspend(std::coroutine_handle<> handle) {
    m_pending = std::make_shared<std::coroutine_handle<>>(handle);
    const auto resume = [pending = m_pending] {
        if (*pending)
            std::exchange(*pending, {}).resume();
    };
    m_signalled = m_connect(m_sender, m_job, resume);
    // Direct: the job's own queued calls end with it. Its guards are cleared by then, so
    // what resumes sees it gone.
    m_gone = QObject::connect(m_job, &QObject::destroyed, resume);
}

void QueueJob::Wake::await_resume() {
    QObject::disconnect(m_signalled);
    QObject::disconnect(m_gone);
}

QCoro::Task<std::optional<ApiState>> QueueJob::postAndWait(ApiPostEvent event) {
    QPointer<QueueJob> self(this);
    auto *bloc = new ApiPostBloc(this);
    connect(bloc, &ApiBloc::stateChanged, this, &QueueJob::woken);
    bloc->add(std::move(event));
    // Initial and Await both mean no answer yet. A cancel wakes the loop too, so its condition is
    // tested again after each wake.
    ApiState state = bloc->state();
    while (!m_cancelled &&
           (state.kind() == ApiState::Kind::Initial || state.kind() == ApiState::Kind::Await)) {
        Wake wake(this, this, &QueueJob::woken);
        co_await wake;
        // The job's destruction also ends the wait, so self is tested before any member is
        // touched.
        if (!self)
            co_return std::nullopt;
        state = bloc->state();
    }
    bloc->deleteLater();
    if (m_cancelled)
        co_return std::nullopt;
    co_return state;
}
