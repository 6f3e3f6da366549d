/*
 * Runs ffmpeg and ffprobe as child processes and turns their end into a result or a
 * MediaToolError. Each run() is a coroutine that owns its QProcess and suspends while the tool
 * starts and works; m_processes only holds guarded pointers, through which cancel(), kill() and
 * the destructor reach the tools. A cancel sets a shared flag, asks the tools to terminate and
 * starts the kill timer; the waiting runs read the flag once their tool has ended.
 */
#include "ToolProcess.h"

#include "common/Log.h"
#include "mediatools/FFmpegProgress.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using mediatools::Tool;

namespace {
namespace LORVANS_UNITY_ID {

// What is kept of a conversion's standard error for the failure's detail.
constexpr qsizetype kErrorTail = 4096;

// Console lines, outside the coroutines: GCC 12 cannot compile the logging macros in one.
void say(const QString &line) {
    qCInfo(lcMedia).noquote() << line;
}

void detail(const QString &line) {
    qCDebug(lcMedia).noquote() << line;
}

QString toolName(Tool tool) {
    return QString::fromLatin1(mediatools::toolFileName(tool));
}

MediaToolError failure(MediaToolError::Kind kind, const QString &subject, const QString &detail = {}) {
    return MediaToolError{kind, subject, 0, detail};
}

} // namespace LORVANS_UNITY_ID
} // namespace

ToolProcess::ToolProcess(int terminateGraceMs, QObject *parent)
    : QObject(parent)
    , m_killTimer(new QTimer(this))
    , m_graceMs(terminateGraceMs) {
    m_killTimer->setSingleShot(true);
    connect(m_killTimer, &QTimer::timeout, this, [this] {
        if (isRunning())
            qCInfo(lcMedia, "the tool did not end when asked: killed");
        kill();
    });
}

// The coroutines outlive this object: each resumes when its killed tool ends, finds its guarded
// pointer null and returns Cancelled without touching a member.
ToolProcess::~ToolProcess() {
    kill();
}

void ToolProcess::kill() {
    for (QProcess *process : running())
        process->kill();
}

Result<QString, MediaToolError> ToolProcess::locate(Tool tool) {
#ifdef Q_OS_WIN
    const auto found = mediatools::findTool(tool, qEnvironmentVariable("PATH").toStdWString(),
                                            QCoreApplication::applicationDirPath().toStdWString());
    if (found)
        return QString::fromStdWString(found->wstring());
#else
    // PATH goes into the search as raw bytes; only the path found is decoded, with Qt's file name
    // rules.
    const auto found = mediatools::findTool(tool, qgetenv("PATH").toStdString());
    if (found)
        return QFile::decodeName(found->c_str());
#endif
    return Unexpected(
        LORVANS_UNITY_ID::failure(MediaToolError::Kind::ToolMissing, LORVANS_UNITY_ID::toolName(tool)));
}

// A tool that is still starting counts as running. The order of starting is kept, which
// processId() relies on when it takes the last entry.
QList<QProcess *> ToolProcess::running() const {
    QList<QProcess *> tools;
    for (const QPointer<QProcess> &process : m_processes) {
        if (process && process->state() != QProcess::NotRunning)
            tools.append(process);
    }
    return tools;
}

qint64 ToolProcess::processId() const {
    const QList<QProcess *> tools = running();
    return tools.isEmpty() ? 0 : tools.last()->processId();
}

// With no tool running this returns before the flag is set. Another call during the grace period
// restarts the timer, so the kill moves back.
void ToolProcess::cancel() {
    const QList<QProcess *> tools = running();
    if (tools.isEmpty())
        return;
    // Set before the tools are asked to end, so a run that resumes because of it reports
    // Cancelled.
    m_cancelled = true;
    for (QProcess *process : tools)
        process->terminate();
    m_killTimer->start(m_graceMs);
}

// The arguments are taken by value because the coroutine still needs them after the caller's
// temporaries are gone.
QCoro::Task<Result<ToolProcess::Finished, MediaToolError>> ToolProcess::run(Tool tool, QStringList arguments,
                                                                            LineHandler onErrorLine) {
    using namespace LORVANS_UNITY_ID;
    const QString name = toolName(tool);
    const auto program = locate(tool);
    if (!program) {
        say(name + u" not found on PATH"_s);
        co_return Unexpected(program.error());
    }

    // This object may be destroyed during either co_await, so self is tested after each before a
    // member is used.
    const QPointer<ToolProcess> self(this);
    auto process = std::make_unique<QProcess>();
    process->setProgram(*program);
    process->setArguments(arguments);
    // Nothing to read from us: a question on standard input (a file to overwrite) gets
    // its end at once instead of waiting for ever.
    process->setStandardInputFile(QProcess::nullDevice());
    auto tail = std::make_shared<QByteArray>();
    if (onErrorLine) {
        process->setStandardOutputFile(QProcess::nullDevice());
        auto splitter = std::make_shared<FFmpegProgress::LineSplitter>();
        QProcess *raw = process.get();
        // The process itself is the context object, so the connection ends with the process.
        connect(raw, &QProcess::readyReadStandardError, raw, [raw, splitter, tail, onErrorLine] {
            const QByteArray bytes = raw->readAllStandardError();
            tail->append(bytes);
            // Trimmed only past twice the limit, so not every chunk moves the buffer: 8000 bytes
            // plus 300 make 8300, over 8192, and the first 4204 go.
            if (tail->size() > 2 * kErrorTail)
                tail->remove(0, tail->size() - kErrorTail);
            for (const QByteArray &line : splitter->feed(bytes))
                onErrorLine(line);
        });
        connect(raw, &QProcess::finished, raw, [splitter, onErrorLine] {
            if (const QByteArray last = splitter->finish(); !last.isEmpty())
                onErrorLine(last);
        });
    }
    detail(u"starting "_s + *program + u' ' + arguments.join(u' '));

    // A cancel holds for the tools running when it came; a tool started later starts anew.
    if (running().isEmpty())
        m_cancelled = false;
    // Listed before the start, so that a cancel or the destructor also reaches a tool that is
    // still starting.
    m_processes.append(process.get());
    // Every awaited task is made in a statement of its own: GCC 12 destroys the
    // temporaries of an expression that holds a co_await twice.
    auto awaitable = qCoro(*process);
    auto starting = awaitable.start(QIODevice::ReadOnly);
    const bool started = co_await std::move(starting);
    if (!self)
        co_return Unexpected(failure(MediaToolError::Kind::Cancelled, name));
    if (!started) {
        m_processes.removeAll(process.get());
        say(name + u" could not be started: "_s + process->errorString());
        co_return Unexpected(failure(MediaToolError::Kind::StartFailed, name, process->errorString()));
    }
    // A short run may be over already; the wait has no time limit, so it is entered only while the
    // tool is running.
    if (process->state() != QProcess::NotRunning) {
        auto ending = awaitable.waitForFinished(-1);
        co_await std::move(ending);
    }
    if (!self)
        co_return Unexpected(failure(MediaToolError::Kind::Cancelled, name));
    m_processes.removeAll(process.get());
    // Other runs may still be inside their grace period, so the timer stops only with the last
    // tool.
    if (running().isEmpty())
        m_killTimer->stop();
    // Tested before the exit status: a tool ended by terminate or kill would otherwise be reported
    // as Crashed.
    if (m_cancelled)
        co_return Unexpected(failure(MediaToolError::Kind::Cancelled, name));
    Finished finished;
    finished.standardOutput = onErrorLine ? QByteArray() : process->readAllStandardOutput();
    // The tail may have grown to 8192 bytes between trims, so it is cut to the last 4096 here.
    finished.standardError = onErrorLine ? tail->right(kErrorTail) : process->readAllStandardError();
    // A tool ended by kill() without a cancel comes out here too.
    if (process->exitStatus() == QProcess::CrashExit) {
        say(name + u" stopped unexpectedly"_s);
        MediaToolError crashed =
            failure(MediaToolError::Kind::Crashed, name, QString::fromUtf8(finished.standardError));
        co_return Unexpected(std::move(crashed));
    }
    finished.exitCode = process->exitCode();
    co_return finished;
}
