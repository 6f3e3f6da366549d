/*
 * Runs ffmpeg and ffprobe through m_tools and turns what they print into version text, metadata,
 * durations, previews and still pictures. A conversion first goes through prepare(), which records
 * the source and picks the output name, and then through run(), which starts the duration probe
 * and the converter together, publishes progress and deletes the output when something fails. The
 * source and output paths are members that the next conversion overwrites, so the coroutines copy
 * the output path before they wait. run() checks after each wait that this object still exists
 * before it touches a member. clear() deletes the latest outputs.
 */
#include "CustomFFmpegCli.h"

#include "common/Log.h"
#include "mediatools/FFmpegProgress.h"
#include "mediatools/MetadataReport.h"
#include "mediatools/ToolArguments.h"
#include "mediatools/ToolProcess.h"
#include "mediatools/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUuid>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using mediatools::Tool;

namespace {
namespace LORVANS_UNITY_ID {

// Console lines, outside the coroutines: GCC 12 cannot compile the logging macros in one.
void say(const QString &line) {
    // Without noquote the text would be printed in quotation marks with its line ends escaped.
    qCInfo(lcMedia).noquote() << line;
}

void detail(const QString &line) {
    qCDebug(lcMedia).noquote() << line;
}

QString toolName(Tool tool) {
    return QString::fromLatin1(mediatools::toolFileName(tool));
}

MediaToolError failure(MediaToolError::Kind kind, const QString &subject, const QString &detail = {}) {
    // The zero fills the exit code for failures that do not come from a tool's exit.
    return MediaToolError{kind, subject, 0, detail};
}

// Strict UTF-8: none when the bytes are not.
std::optional<QString> strictUtf8(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end an error, such as a lone C3 byte, instead of
    // keeping it for a next call. The conversion happens on assignment to the QString, so
    // hasError() has to be asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What the progress of one run needs from its duration probe.
struct ProgressClock {
    // Kept apart from duration, because the probe may have answered without giving a usable
    // duration. Lines are held back until this is set, not until a duration exists.
    bool probed = false;
    std::optional<double> duration;
    // The last line with a time stamp that came before the probe's answer.
    QString pending;
};

} // namespace LORVANS_UNITY_ID
} // namespace

CustomFFmpegCli::CustomFFmpegCli(QObject *parent)
    : QObject(parent)
    , m_workingFolder(WorkingFolder::path())
    , m_tools(new ToolProcess(kTerminateGraceMs, this)) {}

// The tools die with m_tools; the coroutine that waited wakes, finds this runner gone and
// removes the partial output.
CustomFFmpegCli::~CustomFFmpegCli() = default;

Result<QString, MediaToolError> CustomFFmpegCli::locate(Tool tool) {
    return ToolProcess::locate(tool);
}

bool CustomFFmpegCli::isRunning() const {
    return m_tools->isRunning();
}

qint64 CustomFFmpegCli::processId() const {
    return m_tools->processId();
}

void CustomFFmpegCli::cancel() {
    m_tools->cancel();
}

void CustomFFmpegCli::setWorkingFolder(const QString &folder) {
    // The folder is kept with a slash at its end because file names are appended to it directly:
    // "/data/work" is stored as "/data/work/".
    m_workingFolder = folder.endsWith(u'/') ? folder : folder + u'/';
}

QString CustomFFmpegCli::toolPath(const QString &path) {
    // The prefix and the absolute path keep the tools from reading a file name as something else:
    // "-a.mp4" in /data becomes "file:/data/-a.mp4", which is no option, and a colon in the name
    // does not pass for a protocol.
    return u"file:"_s + QFileInfo(path).absoluteFilePath();
}

void CustomFFmpegCli::publish(FFMPEGProgressStatus status, std::optional<double> percent) {
    // Stored before the signal goes out, so a slot that reads the status sees the one being
    // announced.
    m_status = FFMPEGStatus{status, percent};
    emit progress(m_status);
}

QCoro::Task<Result<QString, MediaToolError>> CustomFFmpegCli::checkInstallFFMPEG() {
    auto running = m_tools->run(Tool::Ffmpeg, ToolArguments::version());
    const auto finished = co_await std::move(running);
    if (!finished)
        co_return Unexpected(finished.error());
    // A tool that could not be run was reported above with its own error; here it ran but ended
    // with a failure, and its error text goes along.
    if (finished->exitCode != 0) {
        co_return Unexpected(MediaToolError{MediaToolError::Kind::ExitCode,
                                            LORVANS_UNITY_ID::toolName(Tool::Ffmpeg), finished->exitCode,
                                            QString::fromUtf8(finished->standardError)});
    }
    const QString output = QString::fromUtf8(finished->standardOutput);
    LORVANS_UNITY_ID::say(u"checkInstallFFMPEG exitCode3: "_s + output);
    const QString lower = output.toLower();
    const qsizetype copyright = lower.indexOf(u"copyright"_s);
    co_return copyright < 0 ? lower : lower.left(copyright);
}

// Failures come back in the same string as a report, told apart by their opening text: one for a
// tool that did not run or whose output cannot be read, another for a probe that ended with an
// error.
QCoro::Task<QString> CustomFFmpegCli::getMetaData(QString path) {
    using namespace LORVANS_UNITY_ID;
    auto running = m_tools->run(Tool::Ffprobe, ToolArguments::metadata(toolPath(path)));
    const auto finished = co_await std::move(running);
    if (!finished)
        co_return MetadataReport::kReadFailed + finished.error().text();
    const auto output = strictUtf8(finished->standardOutput);
    const auto errors = strictUtf8(finished->standardError);
    // Both streams are checked before the exit code, so unreadable error text counts as a read
    // failure even when the probe itself failed. The decoded output serves as a check; the report
    // is built from the raw bytes.
    if (!output || !errors)
        co_return MetadataReport::kReadFailed + u"the tool's output is not UTF-8"_s;
    if (finished->exitCode != 0)
        co_return MetadataReport::kProbeFailed + *errors;
    co_return MetadataReport::build(path, finished->standardOutput);
}

// Returns what the probe printed and also keeps it in m_time, which run() overwrites with its own
// probe's answer. The exit code is logged and does not turn the result into an error.
QCoro::Task<Result<QString, MediaToolError>> CustomFFmpegCli::getTimeVideo(QString path) {
    LORVANS_UNITY_ID::say(LORVANS_UNITY_ID::toolName(Tool::Ffprobe));
    auto running = m_tools->run(Tool::Ffprobe, ToolArguments::durationOf(toolPath(path)));
    const auto finished = co_await std::move(running);
    if (!finished)
        co_return Unexpected(finished.error());
    // The system's code page, as the tool writes it; kept as printed, line end and all.
    m_time = QString::fromLocal8Bit(finished->standardOutput);
    LORVANS_UNITY_ID::say(u"getTimeVideo exitCode = "_s + QString::number(finished->exitCode));
    // A copy: the task's promise moves from what it is given.
    co_return QString(m_time);
}

namespace {
namespace LORVANS_UNITY_ID {

// Reads the probe's JSON. After a failed exit, or when the bytes are not a JSON object, the probe
// is returned with its defaults and readable is not set.
MediaProbe readProbe(int exitCode, const QByteArray &json) {
    MediaProbe probe;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (exitCode != 0 || !document.isObject())
        return probe;
    probe.readable = true;
    const QJsonObject root = document.object();
    // A missing "streams" member gives an empty array, so the loop does nothing. One video stream
    // among several is enough.
    for (const QJsonValue &stream : root.value(u"streams"_s).toArray())
        if (stream.toObject().value(u"codec_type"_s).toString() == u"video")
            probe.hasVideo = true;
    // ffprobe writes the duration as a text; "N/A" or nothing for a still picture.
    bool ok = false;
    // Missing members yield an empty string, which fails to convert just as "N/A" does. "12.48"
    // gives 12.48 seconds. The finite check is needed because the conversion accepts "inf" and
    // "nan" as numbers.
    const double seconds = root.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble(&ok);
    if (ok && std::isfinite(seconds) && seconds > 0)
        probe.seconds = seconds;
    return probe;
}

} // namespace LORVANS_UNITY_ID
} // namespace

// A file the tool rejects is still a successful result here, one not marked readable. An error
// means that the tool could not be run.
QCoro::Task<Result<MediaProbe, MediaToolError>> CustomFFmpegCli::probeMedia(QString path) {
    auto running = m_tools->run(Tool::Ffprobe, ToolArguments::streamKinds(toolPath(path)));
    const auto finished = co_await std::move(running);
    if (!finished)
        co_return Unexpected(finished.error());
    co_return LORVANS_UNITY_ID::readProbe(finished->exitCode, finished->standardOutput);
}

Result<QString, MediaToolError> CustomFFmpegCli::createPath(const QString &folder) {
    // Asked before ensure(), since afterwards the folder exists either way and a new one could not
    // be told from an old one in the log.
    const bool existed = QFileInfo::exists(folder);
    auto made = WorkingFolder::ensure(folder);
    if (!made)
        LORVANS_UNITY_ID::say(u"working folder refused: "_s + made.error().detail);
    else if (!existed)
        LORVANS_UNITY_ID::say(u"Директория создана: "_s + folder);
    return made;
}

Result<QString, MediaToolError> CustomFFmpegCli::copyAssetToTemp() {
    const QString target = m_workingFolder + u"watermark.png"_s;
    QFile asset(QString::fromLatin1(kWatermarkResource));
    QSaveFile copy(target);
    // The steps run in this order and stop at the first that fails. The copy goes to a temporary
    // file that commit() renames over the target, so a failure leaves an earlier watermark as it
    // was and a reader does not meet a half-written one.
    if (!asset.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) ||
        copy.write(asset.readAll()) < 0 || !copy.commit()) {
        return Unexpected(LORVANS_UNITY_ID::failure(MediaToolError::Kind::WorkFolder,
                                                    QDir::toNativeSeparators(target), copy.errorString()));
    }
    return target;
}

// Sets up a conversion: records the source that run() will probe, makes sure the folder exists and
// writes a new output path into target, one of the members clear() looks at. The path is set
// before the extension check, so after a refusal target names a file that was not created.
Result<QString, MediaToolError> CustomFFmpegCli::prepare(const QString &path, const QString &suffix,
                                                         QString &target) {
    m_selectFile = path;
    const auto folder = createPath(m_workingFolder);
    if (!folder)
        return Unexpected(folder.error());
    // A fresh UUID for every call keeps a new output from overwriting an earlier one.
    target = m_workingFolder + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
    if (suffix == u".mp4")
        LORVANS_UNITY_ID::say(u"Путь к файлу: "_s + target);
    // The tools need an extension to know a file by; a name without one is refused
    // before any tool runs.
    if (!QFileInfo(path).fileName().contains(u'.'))
        return Unexpected(
            LORVANS_UNITY_ID::failure(MediaToolError::Kind::NoExtension, QFileInfo(path).fileName()));
    return target;
}

// On success the value is the path of the watermark; the path of the output is left in m_filepath.
Result<QString, MediaToolError> CustomFFmpegCli::preparePreview(const QString &path) {
    const auto prepared = prepare(path, u".mp4"_s, m_filepath);
    if (!prepared)
        return prepared;
    return copyAssetToTemp();
}

QCoro::Task<Result<QString, MediaToolError>> CustomFFmpegCli::runConvertVideo(QString path) {
    const Result<QString, MediaToolError> watermark = preparePreview(path);
    if (!watermark) {
        // Published here because run() has not started yet. Failures inside run() are published
        // there, so the later return does not publish again.
        publish(FFMPEGProgressStatus::error);
        co_return Unexpected(watermark.error());
    }
    // Copied before the wait: another call may put a new path in m_filepath while this conversion
    // runs.
    const QString output = m_filepath;
    QStringList arguments =
        ToolArguments::preview(toolPath(path), toolPath(watermark.value()), toolPath(output));
    auto running = run(std::move(arguments), output);
    const Result<void, MediaToolError> ran = co_await std::move(running);
    if (!ran)
        co_return Unexpected(ran.error());
    co_return output;
}

QCoro::Task<Result<QString, MediaToolError>> CustomFFmpegCli::runGetImageFromVideo(QString path) {
    const Result<QString, MediaToolError> prepared = prepare(path, u".webp"_s, m_imgPreview);
    if (!prepared) {
        publish(FFMPEGProgressStatus::error);
        co_return Unexpected(prepared.error());
    }
    const QString output = m_imgPreview;
    QStringList arguments = ToolArguments::poster(toolPath(path), toolPath(output));
    // A still picture is checked by counting its decoded frames, not just by its size.
    auto running = run(std::move(arguments), output, OutputCheck::Frames);
    const Result<void, MediaToolError> ran = co_await std::move(running);
    if (!ran)
        co_return Unexpected(ran.error());
    co_return output;
}

// Expects m_selectFile to be set by prepare(). After "started" is published, each way out
// publishes either an error or completion, except when this object was destroyed during a wait;
// then nothing is published and the result is Cancelled.
QCoro::Task<Result<void, MediaToolError>> CustomFFmpegCli::run(QStringList arguments, QString output,
                                                               OutputCheck check) {
    using namespace LORVANS_UNITY_ID;
    // Lives in the coroutine's own frame, so it can still be asked after this object is gone. The
    // failure helper below likewise holds its own copy of the output path and uses no member.
    const QPointer<CustomFFmpegCli> self(this);
    // What a failed or cancelled run leaves is of no use to anyone.
    const auto fail = [output](MediaToolError error) -> Result<void, MediaToolError> {
        if (!output.isEmpty())
            QFile::remove(output);
        return Unexpected(std::move(error));
    };
    publish(FFMPEGProgressStatus::started, 0.0);

    // The duration probe and the conversion start together: the conversion does not wait
    // for the probe, and time stamps that come before the duration is known are held
    // until it is.
    auto clock = std::make_shared<ProgressClock>();
    // These tasks start when they are called, not when they are awaited, so both tools are under
    // way before the first wait. The source is read from the member now, before another call can
    // change it.
    auto probing = m_tools->run(Tool::Ffprobe, ToolArguments::duration(toolPath(m_selectFile)));
    // The callback and this coroutine share the clock through a shared pointer: the callback
    // leaves its latest time stamp there, and the coroutine leaves the duration. Neither depends
    // on the other still being alive.
    auto converting =
        m_tools->run(Tool::Ffmpeg, std::move(arguments), [this, self, clock](const QByteArray &line) {
            if (!self)
                return;
            const QString text = QString::fromUtf8(line);
            detail(text);
            if (!clock->probed) {
                if (text.contains(u"time="))
                    clock->pending = text;
                return;
            }
            const auto percent = FFmpegProgress::handleFFmpegOutput(text, clock->duration);
            if (percent)
                publish(FFMPEGProgressStatus::started, *percent);
        });
    const auto probed = co_await std::move(probing);
    if (!self)
        co_return fail(failure(MediaToolError::Kind::Cancelled, toolName(Tool::Ffprobe)));
    if (!probed) {
        // No conversion without its probe.
        m_tools->kill();
        const auto ended = co_await std::move(converting);
        Q_UNUSED(ended);
        if (self)
            publish(FFMPEGProgressStatus::error);
        co_return fail(probed.error());
    }
    // The probe's exit code is logged and does not stop the conversion; what the output says
    // decides whether there is a duration.
    m_time = QString::fromLocal8Bit(probed->standardOutput);
    say(u"exitCode = "_s + QString::number(probed->exitCode));
    // From here on the callback computes percentages itself instead of holding lines. No wait lies
    // between setting the flag and the duration.
    clock->probed = true;
    clock->duration = FFmpegProgress::parseDuration(m_time);
    // Catches up with the last stamp held during the probe, so progress need not wait for the
    // converter's next line. The text is empty if no stamp has come yet.
    const auto held = FFmpegProgress::handleFFmpegOutput(clock->pending, clock->duration);
    if (held)
        publish(FFMPEGProgressStatus::started, *held);

    // The converter may have finished during the probe; its result is kept in the task, so
    // awaiting it late loses nothing.
    const auto converted = co_await std::move(converting);
    if (!self)
        co_return fail(failure(MediaToolError::Kind::Cancelled, toolName(Tool::Ffmpeg)));
    if (!converted) {
        publish(FFMPEGProgressStatus::error);
        co_return fail(converted.error());
    }
    say(u"ffmpeg exitCode = "_s + QString::number(converted->exitCode));
    // A failed exit rejects the output even if a file was written, and the failure helper removes
    // that file.
    if (converted->exitCode != 0) {
        detail(QString::fromUtf8(converted->standardError));
        publish(FFMPEGProgressStatus::error);
        co_return fail(MediaToolError{MediaToolError::Kind::ExitCode, toolName(Tool::Ffmpeg),
                                      converted->exitCode, QString::fromUtf8(converted->standardError)});
    }
    // A zero exit code alone does not prove that there is something to show, so the file is looked
    // at too. A run without an output path skips this and counts as complete.
    if (!output.isEmpty()) {
        auto checking = outputHasFrames(output, check);
        const bool usable = co_await std::move(checking);
        if (!self)
            co_return fail(failure(MediaToolError::Kind::Cancelled, toolName(Tool::Ffprobe)));
        if (!usable) {
            publish(FFMPEGProgressStatus::error);
            co_return fail(failure(MediaToolError::Kind::NoOutput, toolName(Tool::Ffmpeg),
                                   QString::fromUtf8(converted->standardError)));
        }
    }
    // Comes after the output check, so a listener that sees completion can open the file. The last
    // time stamp need not have reached 100 percent.
    publish(FFMPEGProgressStatus::complete, 100.0);
    co_return {};
}

QCoro::Task<bool> CustomFFmpegCli::outputHasFrames(QString output, OutputCheck check) {
    // The size of a missing file is 0 as well, so one test covers both a missing and an empty
    // output.
    if (QFileInfo(output).size() <= 0)
        co_return false;
    // A probe of the whole preview would cost as much as a tenth of a short conversion;
    // a picture is one frame, decoded at once.
    if (check == OutputCheck::NotEmpty)
        co_return true;
    auto probing = m_tools->run(Tool::Ffprobe, ToolArguments::frameCount(toolPath(output)));
    const auto probed = co_await std::move(probing);
    if (!probed || probed->exitCode != 0)
        co_return false;
    bool ok = false;
    // The count is printed with a line end: "1\n" is trimmed to "1" and passes. Text that is no
    // number leaves ok false, and the output is then refused like one with 0 frames.
    const qint64 count = probed->standardOutput.trimmed().toLongLong(&ok);
    co_return ok &&count > 0;
}

// Removes the latest preview and still picture. The paths stay set, so a second call finds the
// files absent and just logs that. The watermark copy and outputs of earlier runs are left in the
// folder.
void CustomFFmpegCli::clear() {
    for (const QString &path : {m_filepath, m_imgPreview}) {
        if (path.isEmpty())
            continue;
        if (QFile::exists(path)) {
            QFile::remove(path);
            LORVANS_UNITY_ID::say(u"Файл "_s + path + u" удален из папки"_s);
        } else {
            LORVANS_UNITY_ID::say(u"Файл "_s + path + u" не существует."_s);
        }
    }
}
