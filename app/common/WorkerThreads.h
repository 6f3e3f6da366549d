#pragma once
// How many threads the process's background work may take. Qt 6.4 counts every core of the
// machine, also those the process is kept off (taskset, a container's cpuset): fifteen
// decoding threads on two cores left the UI thread a fraction of one, and frames that took
// 5 ms of its time took 40 to 130 ms on the clock. The client's own work runs on PoolJob's
// workers (one fewer than these cores); Qt's global pool is left to Qt's painting, which hands
// it pieces of large fills and scaled draws and waits for them on the UI thread, so nothing
// of ours may sit in its queue.

#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace WorkerThreads {

// The cores the calling thread may run on (the machine's count where that cannot be asked).
// Inline: the media module, which links no library of the client, sizes its workers with it.
inline int availableCores() {
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1, QThread::idealThreadCount());
}

// At start: Qt's global pool (its painting's helpers) fitted to availableCores().
void fitToCores();

} // namespace WorkerThreads
