#pragma once
// Data one thread gives another through a call queued to an object of the other thread, told
// to ThreadSanitizer. Debian's Qt is not instrumented: the lock of the receiving thread's
// event queue is invisible to it, so what the queued call carries (a request's head and body,
// an answer) looks like a race. handOver() where the call is queued, takeOver() first thing in
// the call: the one ordering the queue gives, no more (a write after the hand-over still
// shows). Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOver {

// token: an address both sides know (the receiving object).
inline void handOver([[maybe_unused]] const void *token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void *token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace ThreadHandOver
