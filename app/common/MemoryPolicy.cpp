#include "MemoryPolicy.h"

#include <QCoreApplication>
#include <QTimer>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
#if defined(__GLIBC__)
// Blocks from a quarter megabyte up (a poster for a 360-pixel tile, a converted or scaled frame
// of 320x200 or more) are mappings of their own; smaller ones stay in the arenas, where mapping
// each would cost more than it saves.
constexpr int kMmapThreshold = 256 * 1024;
// Two arenas shared by all threads: the workers' allocations are few and large, and every
// arena keeps what was freed in it.
constexpr int kArenas = 2;
#endif
} // namespace

void MemoryPolicy::useForPictures() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Setting the threshold also stops glibc from moving it.
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_ARENA_MAX, kArenas);
    });
#endif
}

void MemoryPolicy::giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void MemoryPolicy::giveBackLater() {
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { giveBack(); });
}
