// emulator: the platform's REST server stand-in. Prints the address it listens on as its first
// line and runs until SIGTERM or SIGINT.
#include "emulator.h"
#include "options.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <pthread.h>

int main(int argc, char *argv[]) {
    // Blocked before any thread starts, so every server thread inherits the mask and the
    // signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    const OptionsResult parsed = parseOptions(app.arguments().mid(1));
    if (parsed.help) {
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "emulator: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     usageText().toLocal8Bit().constData());
        return 2;
    }

    Emulator emulator(*parsed.options);
    QString error;
    if (!emulator.start(&error)) {
        std::fprintf(stderr, "emulator: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("listening on %s\n", emulator.origin().toLocal8Bit().constData());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    emulator.stop();
    return 0;
}
