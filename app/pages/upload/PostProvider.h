#pragma once
// The queue of way uploads and of saved edits: one for the run, owned by the application
// root. Jobs (QueueJob: PostJob, ChangeJob) run one at a time in the order they were
// queued; each has a progress entry (its id, how far it is, its bytes on the wire,
// throughput and time left) that the screens show through PostProgressList. A job starts
// as soon as the one before it ends.

#include "api/TransferMeter.h"
#include "common/ScreenState.h"
#include "pages/upload/ChangeJob.h"
#include "pages/upload/PostJob.h"

#include <QElapsedTimer>
#include <QList>
#include <optional>

class QTimer;

struct PostProgress {
    int id = 0;
    double value = 0; // 0 to 1
    // The file on the wire now; total 0 when none is.
    qint64 sent = 0;
    qint64 total = 0;
    double bytesPerSecond = 0;
    std::optional<qint64> secondsLeft;

    bool operator==(const PostProgress &) const = default;
};

class PostProvider : public ScreenState {
    Q_OBJECT
public:
    // How long after the last job the queue hands freed memory back.
    static constexpr int kReleaseAfterMs = 1000;

    explicit PostProvider(QObject *parent = nullptr);
    ~PostProvider() override;

    // The queue of the run; null before the root made it.
    static PostProvider *instance();
    static void setInstance(PostProvider *provider);

    // Queues a job and returns its id at once; the work goes on in the background.
    int uploadNewContent(QString preview, QStringList raws, QJsonObject body, QStringList keyOrder);
    // Queues saving the edited description of the way uuid (body keys in keyOrder, uuid
    // added last) and returns the job's id at once; it waits for the jobs before it.
    int updateContent(QJsonObject body, QStringList keyOrder, QString uuid);
    // Ends the job with this id: a waiting one leaves the queue, a running one stops.
    void cancel(int id);
    // The last upload the server did not create (refused or failed at its first request),
    // handed out once: the next upload form starts from it.
    std::optional<PostJob::Request> takeNotCreated();

    // The entries in queue order; a new list on every change.
    QList<PostProgress> progress() const { return m_progress; }
    // Steps of the running job: its raw files plus one.
    int count() const { return m_count; }
    bool idle() const { return m_jobs.isEmpty(); }

    // Shorter pauses and time-outs, a working folder of their own: for tests.
    void setOptions(PostJob::Options timing) { m_options = timing; }

signals:
    void changed();
    // A job ended (true when everything arrived).
    void jobEnded(int id, bool completed);
    // The server took a saved edit of this way: whoever shows it loads it again.
    void contentChanged(const QString &uuid);

private:
    int freshId() const;
    int enqueue(QueueJob *job);
    void startNext();
    void update(int id, const std::function<void(PostProgress &)> &change);
    void remove(int id);
    void tick();

    QList<QueueJob *> m_jobs; // the running one first
    QList<PostProgress> m_progress;
    QueueJob *m_running = nullptr;
    int m_count = 0;
    PostJob::Options m_options;
    TransferMeter m_meter;
    QElapsedTimer m_clock;
    QTimer *m_ticker;
    std::optional<PostJob::Request> m_notCreated;
};
