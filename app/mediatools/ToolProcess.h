#pragma once
// Starting a media tool and waiting for its end, for CustomFFmpegCli: the program search,
// the argument list (never a shell), the tool's outputs, and ending the tools on request
// (terminate, then kill after a grace period) or when this object goes.

#include "common/Result.h"
#include "mediatools/MediaStatus.h"
#include "mediatools/ToolNames.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QProcess;
class QTimer;

class ToolProcess : public QObject {
    Q_OBJECT
public:
    struct Finished {
        int exitCode = 0;
        QByteArray standardOutput;
        QByteArray standardError;
    };
    using LineHandler = std::function<void(const QByteArray &line)>;

    explicit ToolProcess(int terminateGraceMs, QObject *parent = nullptr);
    // The tools still running are killed; their waiting runs end with Cancelled.
    ~ToolProcess() override;

    // Where the tool would be started from; ToolMissing when the search finds none.
    static Result<QString, MediaToolError> locate(mediatools::Tool tool);

    // Starts the tool and waits for it to end; an exit code other than 0 is a value
    // (the caller decides), a crash or a cancel an error. With onErrorLine, standard error
    // is handed over line by line as it arrives (only its last lines are kept) and
    // standard output is not read.
    QCoro::Task<Result<Finished, MediaToolError>> run(mediatools::Tool tool, QStringList arguments,
                                                      LineHandler onErrorLine = {});

    // Ends every tool running now; their runs end with Cancelled.
    void cancel();
    bool isRunning() const { return !running().isEmpty(); }
    // The process id of the tool started last of those running; 0 when none runs.
    qint64 processId() const;
    // Ends every tool running now at once, without a cancel.
    void kill();

private:
    QList<QProcess *> running() const;

    // The tools started (owned by the coroutines waiting for them).
    QList<QPointer<QProcess>> m_processes;
    QTimer *m_killTimer;
    int m_graceMs;
    bool m_cancelled = false;
};
