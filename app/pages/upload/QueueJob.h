#pragma once
// One job of the upload queue (PostProvider): an upload of a new way (PostJob) or the
// saving of an edited one (ChangeJob). The queue starts a job when its turn comes, shows its
// progress entry, and ends it at run()'s end or on cancel().

#include "api/ApiEvent.h"
#include "api/ApiState.h"
#include "common/ScreenState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QueueJob : public ScreenState {
    Q_OBJECT
public:
    QueueJob(int id, QObject *parent)
        : ScreenState(parent)
        , m_id(id) {}

    int id() const { return m_id; }
    // The steps its progress counts in; the queue shows it while the job runs.
    virtual int steps() const { return 1; }
    // Runs the job to its end; false when it ended early (refused, failed, cancelled).
    virtual QCoro::Task<bool> run() = 0;
    // Ends it soon: nothing further is sent and run() completes.
    virtual void cancel() = 0;
    bool cancelled() const { return m_cancelled; }

signals:
    void valueChanged(double value);
    // Bytes of the file being sent; total 0 when nothing is on the wire.
    void transferProgress(qint64 sent, qint64 total);
    // A machine answered, or the job was cancelled (what a waiting run() resumes on).
    void woken();

protected:
    // Awaits a signal of sender, delivered on a later turn as QCoro's signal awaiter delivers
    // it, or this job's end, whichever comes first. A job that goes resumes what waits in it
    // (which then finds it gone) instead of leaving the frame, and every frame awaiting it,
    // suspended to the end of the run. A named local: GCC 12 copies it before it suspends.
    class Wake {
    public:
        template <typename Sender, typename Signal>
        Wake(QueueJob *job, Sender *sender, Signal signal)
            : m_job(job)
            , m_sender(sender)
            , m_connect([signal](QObject *from, QObject *context, std::function<void()> resume) {
                return QObject::connect(static_cast<Sender *>(from), signal, context, std::move(resume),
                                        Qt::QueuedConnection);
            }) {}
        Wake(const Wake &other)
            : m_job(other.m_job)
            , m_sender(other.m_sender)
            , m_connect(other.m_connect) {}
        Wake &operator=(const Wake &) = delete;
        ~Wake();

        bool await_ready() const noexcept { return !m_job || !m_sender; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume();

    private:
        QPointer<QueueJob> m_job;
        QPointer<QObject> m_sender;
        std::function<QMetaObject::Connection(QObject *, QObject *, std::function<void()>)> m_connect;
        // Emptied by the first resume: a second queued delivery, or the end after it, finds
        // nothing to resume.
        std::shared_ptr<std::coroutine_handle<>> m_pending;
        QMetaObject::Connection m_signalled;
        QMetaObject::Connection m_gone;
    };

    // False when the job was cancelled already. The caller ends what runs, then wakes run().
    bool markCancelled() { return !std::exchange(m_cancelled, true); }
    // Sends the event through a POST machine and waits for its answer; none when the job
    // was cancelled or went first. The machine, and a request still on its way, go with it.
    QCoro::Task<std::optional<ApiState>> postAndWait(ApiPostEvent event);

private:
    int m_id;
    bool m_cancelled = false;
};
