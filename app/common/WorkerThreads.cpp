#include "WorkerThreads.h"

#include <QThreadPool>

namespace WorkerThreads {

void fitToCores() {
    QThreadPool::globalInstance()->setMaxThreadCount(availableCores());
}

} // namespace WorkerThreads
