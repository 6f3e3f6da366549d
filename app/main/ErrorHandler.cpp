/*
 * Sends Qt's critical and fatal messages and uncaught exceptions to stderr through reportError(),
 * so they share one print budget. Other messages go on to the handler that was in place before,
 * kept in g_previous. installErrorHandler() sets up both routes.
 */
#include "ErrorHandler.h"

#include <QDateTime>
#include <QString>
#include <cstdio>
#include <exception>

namespace {

QtMessageHandler g_previous = nullptr;

// Throttled like a debug print: bursts beyond the budget are dropped.
bool allowed() {
    static qint64 windowStart = 0;
    static int count = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A new window starts at the first call more than a second after the last one began; of 25
    // calls within a window, 20 print and five are dropped.
    if (now - windowStart > 1000) {
        windowStart = now;
        count = 0;
    }
    return ++count <= 20;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QString where = QStringLiteral("%1:%2 %3")
                                  .arg(QString::fromUtf8(context.file ? context.file : "?"))
                                  .arg(context.line)
                                  .arg(QString::fromUtf8(context.function ? context.function : ""));
        reportError(message, where);
        // A fatal message is reported and also passed on to the previous handler; a critical one
        // ends here.
        if (type != QtFatalMsg)
            return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void reportError(const QString &error, const QString &stack) {
    if (!allowed())
        return;
    const QByteArray line =
        (QStringLiteral("Error: ") + error + QStringLiteral("\nStack: ") + stack).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void installErrorHandler() {
    // Once per process: a second start-up (tests run several) would chain the handler to
    // itself and recurse on the first message.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previous = qInstallMessageHandler(messageHandler);
    std::set_terminate([] {
        QString what = QStringLiteral("unknown error");
        // Null when terminate was called without an exception in flight; otherwise rethrowing it
        // is the way to reach its text.
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &ex) {
                what = QString::fromUtf8(ex.what());
            } catch (...) {
            }
        }
        reportError(what, QStringLiteral("(terminate)"));
        std::abort();
    });
}
