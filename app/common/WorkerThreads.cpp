#include "WorkerThreads.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace WorkerThreads {

int availableCores() {
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1, QThread::idealThreadCount());
}

QThreadPool *pool() {
    static QThreadPool *const workers = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("lorvans workers"));
        p->setMaxThreadCount(std::max(1, availableCores() - 1));
        // Work still running ends before the application object goes, as Qt's own pool's
        // does: a decode finishing later would post to objects already gone.
        qAddPostRoutine([] { pool()->waitForDone(); });
        return p;
    }();
    return workers;
}

void fitToCores() {
    const int cores = availableCores();
    pool()->setMaxThreadCount(std::max(1, cores - 1));
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
}

} // namespace WorkerThreads
