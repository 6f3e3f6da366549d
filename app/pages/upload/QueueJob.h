#pragma once
// One job of the upload queue (PostProvider): an upload of a new way (PostJob) or the
// saving of an edited one (ChangeJob). The queue starts a job when its turn comes, shows its
// progress entry, and ends it at run()'s end or on cancel().

#include "api/ApiEvent.h"
#include "api/ApiState.h"
#include "common/ScreenState.h"

#include <QCoro/QCoroTask>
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
    // False when the job was cancelled already. The caller ends what runs, then wakes run().
    bool markCancelled() { return !std::exchange(m_cancelled, true); }
    // Sends the event through a POST machine and waits for its answer; none when the job
    // was cancelled or went first. The machine, and a request still on its way, go with it.
    QCoro::Task<std::optional<ApiState>> postAndWait(ApiPostEvent event);

private:
    int m_id;
    bool m_cancelled = false;
};
