#include "WorkerThreads.h"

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

void fitToCores() {
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, availableCores() - 1));
}

} // namespace WorkerThreads
