/*
 * Keeps one replaceable hook for the whole process and hands it each message, or logs the message
 * while none is set.
 */
#include "Notices.h"

#include "common/Log.h"

namespace Notices {

namespace {
Hook &current() {
    static Hook hook;
    return hook;
}
} // namespace

void setHook(Hook hook) {
    current() = std::move(hook);
}

void show(const QString &text, int seconds) {
    if (current())
        current()(text, seconds);
    else
        qCInfo(lcApi, "notice (%ds): %s", seconds, qUtf8Printable(text));
}

} // namespace Notices
