#pragma once
// One job of the upload queue (PostProvider): an upload of a new way (PostJob) or the
// saving of an edited one (ChangeJob). The queue starts a job when its turn comes, shows its
// progress entry, and ends it at run()'s end or on cancel().

#include "common/ScreenState.h"

#include <QCoro/QCoroTask>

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

signals:
    void valueChanged(double value);
    // Bytes of the file being sent; total 0 when nothing is on the wire.
    void transferProgress(qint64 sent, qint64 total);

private:
    int m_id;
};
