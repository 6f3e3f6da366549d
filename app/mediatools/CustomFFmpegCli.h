#pragma once
// Runs the media tools ffmpeg and ffprobe for an upload job: the tool check, the metadata
// report of a file, a video's duration, the watermarked VP9 preview and the WebP poster.
// Each job makes its own runner and drops it when it ends.
//
// The tools are child processes found by the ordinary program search (ToolNames.h) and
// started with argument lists, never through a shell. A path from the user goes to them
// as one argument in the form "file:" + its absolute path, so a name that starts with "-"
// is never read as an option, nor one with a ":" as another protocol.
//
// Everything runs on the calling thread as coroutines; results are values or
// MediaToolError. A conversion publishes its progress through progress(); cancel() ends
// the running tool (terminate, then kill after kTerminateGraceMs) and removes what it had
// written. Working files live in WorkingFolder and go with clear().

#include "common/Result.h"
#include "mediatools/MediaStatus.h"
#include "mediatools/ToolNames.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class ToolProcess;

// What ffprobe tells of a file: whether it read it at all, whether it holds a picture
// stream (a still image counts), and its duration when the container gives one.
struct MediaProbe {
    bool readable = false;
    bool hasVideo = false;
    std::optional<double> seconds;
};

class CustomFFmpegCli : public QObject {
    Q_OBJECT
public:
    // How long a cancelled tool is given to end before it is killed.
    static constexpr int kTerminateGraceMs = 3000;
    // The watermark as the application ships it.
    static constexpr const char *kWatermarkResource = ":/lorvans/watermark/lorvans_watermark.png";

    explicit CustomFFmpegCli(QObject *parent = nullptr);
    // A tool still running is killed; its partial output goes.
    ~CustomFFmpegCli() override;

    // The tool's version text: its banner in lower case, cut before "copyright".
    QCoro::Task<Result<QString, MediaToolError>> checkInstallFFMPEG();
    // The metadata report of the file at path; never fails: an error text stands in
    // the report's place (MetadataReport).
    QCoro::Task<QString> getMetaData(QString path);
    // Probes the duration of the file at path into time(), as the tool printed it;
    // fails only when ffprobe cannot be run.
    QCoro::Task<Result<QString, MediaToolError>> getTimeVideo(QString path);
    // Probes what the file at path holds; fails only when ffprobe cannot be run.
    QCoro::Task<Result<MediaProbe, MediaToolError>> probeMedia(QString path);
    // Converts the video at path into the watermarked VP9 preview at filepath();
    // publishes progress. Returns filepath().
    QCoro::Task<Result<QString, MediaToolError>> runConvertVideo(QString path);
    // Cuts the poster of the video at path into imgPreview(); publishes progress.
    // Returns imgPreview().
    QCoro::Task<Result<QString, MediaToolError>> runGetImageFromVideo(QString path);
    // The common runner of the two above: probes selectFile()'s duration, runs ffmpeg
    // with arguments and publishes started, the percentages, then complete or error.
    // output is the file the run writes: checked when the tool says it is done, removed
    // when the run fails or is cancelled.
    // What tells that output holds something: a file that is not empty, or a frame that
    // decodes (for a single picture: a seek past the end leaves a header and no frame).
    enum class OutputCheck { NotEmpty, Frames };
    QCoro::Task<Result<void, MediaToolError>> run(QStringList arguments, QString output,
                                                  OutputCheck check = OutputCheck::NotEmpty);

    // Ends the tool that is running, if any; the operation running it fails with
    // MediaToolError::Kind::Cancelled and publishes error.
    void cancel();
    bool isRunning() const;
    // The process id of the tool started last of those running; 0 when none runs.
    qint64 processId() const;

    // Removes the converted preview and the poster (paths never set are skipped).
    void clear();
    // Makes folder when it is missing (WorkingFolder::ensure).
    Result<QString, MediaToolError> createPath(const QString &folder);
    // Writes the shipped watermark into the working folder; returns its path.
    Result<QString, MediaToolError> copyAssetToTemp();

    // The source of the current run, the preview, the poster (empty until made) and the
    // last duration probe's raw output (empty until one ran).
    QString selectFile() const { return m_selectFile; }
    QString filepath() const { return m_filepath; }
    QString imgPreview() const { return m_imgPreview; }
    QString time() const { return m_time; }
    // The last status published; ready until a run starts.
    FFMPEGStatus status() const { return m_status; }

    // The working folder of this runner (WorkingFolder::path() unless set).
    QString workingFolder() const { return m_workingFolder; }
    void setWorkingFolder(const QString &folder);

    // Where the tool would be started from; ToolMissing when the search finds none.
    static Result<QString, MediaToolError> locate(mediatools::Tool tool);
    // A user's path as the tools must get it: "file:" + its absolute path.
    static QString toolPath(const QString &path);

signals:
    void progress(const FFMPEGStatus &status);

private:
    // Checks that a finished run left something (ffmpeg ends with 0 and an empty picture
    // when the seek passes the video's end).
    QCoro::Task<bool> outputHasFrames(QString output, OutputCheck check);
    void publish(FFMPEGProgressStatus status, std::optional<double> percent = std::nullopt);
    Result<QString, MediaToolError> prepare(const QString &path, const QString &suffix, QString &target);
    // prepare() for the preview, then the watermark: the watermark's path.
    Result<QString, MediaToolError> preparePreview(const QString &path);

    QString m_selectFile;
    QString m_filepath;
    QString m_imgPreview;
    QString m_time;
    QString m_workingFolder;
    FFMPEGStatus m_status;
    ToolProcess *m_tools;
};
