/*
 * Runs queued jobs one after another and publishes their progress. A public call builds a job;
 * enqueue() wires its signals, adds its entry and starts it when nothing runs. startNext() runs
 * the first job and, in its completion callback, clears it away and starts the next. m_jobs and
 * m_progress keep the same order and are matched by id. One meter and one ticker are enough, since
 * a single job sends at a time.
 */
#include "PostProvider.h"

#include "common/MemoryPolicy.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

namespace {
PostProvider *g_instance = nullptr;
}

PostProvider::PostProvider(QObject *parent)
    : ScreenState(parent)
    , m_ticker(new QTimer(this)) {
    m_clock.start();
    // Throughput and time left move on while a transfer stalls.
    m_ticker->setInterval(1000);
    connect(m_ticker, &QTimer::timeout, this, &PostProvider::tick);
}

PostProvider::~PostProvider() {
    if (g_instance == this)
        g_instance = nullptr;
    // Deleted here, while the members still exist; as children they would otherwise go only after
    // them. The list is emptied first, so it holds no dying job meanwhile.
    const QList<QueueJob *> jobs = m_jobs;
    m_jobs.clear();
    qDeleteAll(jobs);
}

PostProvider *PostProvider::instance() {
    return g_instance;
}

void PostProvider::setInstance(PostProvider *provider) {
    g_instance = provider;
}

int PostProvider::freshId() const {
    const auto taken = [this](int id) {
        return std::any_of(m_progress.cbegin(), m_progress.cend(),
                           [id](const PostProgress &p) { return p.id == id; });
    };
    // Starts at the number of entries and counts up past the ids in use: with entries 1 and 2
    // left, 2 is taken, so the result is 3. An id can come back once its entry is gone.
    int id = int(m_progress.size());
    while (taken(id))
        ++id;
    return id;
}

int PostProvider::uploadNewContent(QString preview, QStringList raws, QJsonObject body,
                                   QStringList keyOrder) {
    auto *job =
        new PostJob(freshId(), {std::move(preview), std::move(raws), std::move(body), std::move(keyOrder)},
                    m_options, this);
    // What the author entered is kept for the next form when the server made nothing of it.
    connect(job, &PostJob::notCreated, this, [this, job] { m_notCreated = job->request(); });
    return enqueue(job);
}

std::optional<PostJob::Request> PostProvider::takeNotCreated() {
    return std::exchange(m_notCreated, std::nullopt);
}

int PostProvider::updateContent(QJsonObject body, QStringList keyOrder, QString uuid) {
    auto *job = new ChangeJob(freshId(), {std::move(body), std::move(keyOrder), std::move(uuid)}, this);
    connect(job, &ChangeJob::saved, this, &PostProvider::contentChanged);
    return enqueue(job);
}

int PostProvider::enqueue(QueueJob *job) {
    const int id = job->id();
    connect(job, &ScreenState::notice, this, &ScreenState::notice);
    connect(job, &QueueJob::valueChanged, this,
            [this, id](double value) { update(id, [value](PostProgress &p) { p.value = value; }); });
    // A total of 0 ends the metering. The first report after that, or one with another total,
    // starts the meter afresh, so one file's throughput does not carry into the next.
    connect(job, &QueueJob::transferProgress, this, [this, id](qint64 sent, qint64 total) {
        if (total <= 0) {
            m_ticker->stop();
        } else if (!m_ticker->isActive()) {
            m_meter.start(total, m_clock.elapsed());
            m_ticker->start();
        } else if (total != m_meter.total()) {
            m_meter.start(total, m_clock.elapsed());
        }
        m_meter.add(sent, m_clock.elapsed());
        update(id, [this, sent, total](PostProgress &p) {
            p.sent = total > 0 ? sent : 0;
            p.total = std::max<qint64>(total, 0);
            p.bytesPerSecond = total > 0 ? m_meter.bytesPerSecond() : 0;
            p.secondsLeft = total > 0 ? m_meter.secondsLeft() : std::nullopt;
        });
    });
    m_jobs.append(job);
    PostProgress entry;
    entry.id = id;
    m_progress = m_progress + QList<PostProgress>{entry};
    emit changed();
    if (!m_running)
        startNext();
    return id;
}

void PostProvider::startNext() {
    if (m_running || m_jobs.isEmpty())
        return;
    QueueJob *job = m_jobs.first();
    // Set before changed goes out and the job runs: a job queued by a listener then only waits.
    m_running = job;
    m_count = job->steps();
    emit changed();
    QCoro::connect(job->run(), job, [this, job](bool completed) {
        const int id = job->id();
        // The job leaves the queue before the signals below go out. A listener that queues a job
        // there starts the next one itself, and the startNext() further down finds m_running set
        // and returns.
        m_jobs.removeOne(job);
        m_running = nullptr;
        m_ticker->stop();
        job->deleteLater(); // its runner removes the working files
        remove(id);
        emit jobEnded(id, completed);
        startNext();
        // Once the job's objects are gone (deleted on a later turn), the queue at rest gives
        // what they freed back to the system.
        if (m_jobs.isEmpty())
            QTimer::singleShot(kReleaseAfterMs, this, [this] {
                if (m_jobs.isEmpty())
                    MemoryPolicy::giveBack();
            });
    });
}

void PostProvider::cancel(int id) {
    for (QueueJob *job : std::as_const(m_jobs)) {
        if (job->id() != id)
            continue;
        if (job == m_running) {
            job->cancel(); // its run ends soon and takes its entry along
        } else {
            // A waiting job has no run() whose end would clear it away, so that happens here.
            // Returning at once keeps the loop off the list it just changed.
            m_jobs.removeOne(job);
            job->deleteLater();
            remove(id);
            emit jobEnded(id, false);
        }
        return;
    }
}

void PostProvider::update(int id, const std::function<void(PostProgress &)> &change) {
    // Works on a copy, so that a change that alters nothing emits no signal.
    QList<PostProgress> next = m_progress;
    for (PostProgress &p : next)
        if (p.id == id)
            change(p);
    if (next == m_progress)
        return;
    m_progress = next;
    emit changed();
}

void PostProvider::remove(int id) {
    QList<PostProgress> next;
    for (const PostProgress &p : std::as_const(m_progress))
        if (p.id != id)
            next.append(p);
    m_progress = next;
    emit changed();
}

void PostProvider::tick() {
    if (!m_running)
        return;
    // The same byte count at a later time: the meter learns that time passed without new bytes.
    m_meter.add(m_meter.done(), m_clock.elapsed());
    update(m_running->id(), [this](PostProgress &p) {
        p.bytesPerSecond = m_meter.bytesPerSecond();
        p.secondsLeft = m_meter.secondsLeft();
    });
}
