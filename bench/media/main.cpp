// The preview conversion through the media tool runner against ffmpeg alone with the
// same arguments on the same clip. The runner adds its duration probe, the progress
// parsing of every report line and the check of what the tool wrote; the yardstick is
// ffmpeg started and awaited with nothing around it. Runs alternate, the medians are
// compared; the ratio is measured in this run (goal: at most 1.05).
//
//   build-release/bench/bench_media [runs]

#include "mediatools/CustomFFmpegCli.h"
#include "mediatools/ToolArguments.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr double kGoal = 1.05;

bool runFfmpeg(const QStringList &arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"), arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QCoro::Task<> keep(QCoro::Task<Result<QString, MediaToolError>> task,
                   std::optional<Result<QString, MediaToolError>> *out) {
    *out = co_await std::move(task);
}

// The conversion to its end, the events of this thread served meanwhile.
Result<QString, MediaToolError> convert(CustomFFmpegCli &runner, const QString &clip) {
    std::optional<Result<QString, MediaToolError>> out;
    keep(runner.runConvertVideo(clip), &out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *out;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lorvans.media.info=false"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // A drive-like clip: 10 s of 640x360 with sound, which the preview scales to 1280 wide.
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    if (!runFfmpeg({QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=640x360:rate=25:duration=10"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), clip})) {
        std::fprintf(stderr, "bench_media: ffmpeg could not make the clip\n");
        return 1;
    }

    CustomFFmpegCli runner;
    if (!runner.createPath(runner.workingFolder()))
        return 1;
    const auto watermark = runner.copyAssetToTemp();
    if (!watermark)
        return 1;
    const QString plainOutput = dir.filePath(QStringLiteral("plain.mp4"));

    QList<double> throughRunner;
    QList<double> alone;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto converted = convert(runner, clip);
        throughRunner.append(timer.nsecsElapsed() / 1e6);
        if (!converted) {
            std::fprintf(stderr, "bench_media: the runner failed: %s\n",
                         qPrintable(converted.error().text()));
            return 1;
        }
        runner.clear();

        QFile::remove(plainOutput);
        timer.restart();
        const bool ok = runFfmpeg(ToolArguments::preview(CustomFFmpegCli::toolPath(clip),
                                                         CustomFFmpegCli::toolPath(watermark.value()),
                                                         CustomFFmpegCli::toolPath(plainOutput)));
        alone.append(timer.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "bench_media: ffmpeg alone failed\n");
            return 1;
        }
    }
    const double runnerMs = median(throughRunner);
    const double aloneMs = median(alone);
    const double ratio = runnerMs / aloneMs;
    std::printf("preview conversion (10 s 640x360 clip, %d runs each, medians): runner %.0f ms, ffmpeg alone "
                "%.0f ms\n",
                runs, runnerMs, aloneMs);
    std::printf("ratio runner / ffmpeg alone: %.3f (goal <= %.2f) %s\n", ratio, kGoal,
                ratio <= kGoal ? "ok" : "OVER");
    return 0;
}
