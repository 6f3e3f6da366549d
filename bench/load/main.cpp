// The client under load: frame times on the UI thread while the real screens move, against
// the emulator with 1 000 ways in the feed and 300 markers in one map view, answering at
// once and after 2 s (every request, posters and tiles included, waits that long).
//
//   bench_load                          every scenario, each in a fresh process
//   bench_load --only feed,map          some of them (feed, map, uploads)
//   bench_load --scenario S --delay-ms N   one scenario in this process
//
// Scenarios (window 1280x720, signed in as the demo user, fresh disk caches):
// - feed: the home feed scrolled to its end at 30 pixels a step, 60 steps a second; pages
//   come as the grid asks for them; where the loaded end is reached before the next page
//   the view stands (that wait is not a frame);
// - map: the map module opened on the 300 markers (zoom 12), then drags of 30 moves of
//   12 pixels (the markers are asked for again after each, as after a user's drag) and 8
//   wheel notches in and out, one event a step, for 20 s;
// - uploads: 10 small clips queued in the upload queue (converted by the real ffmpeg and
//   sent) while the loaded part of the feed is scrolled up and down; resident memory at
//   rest before, its peak, and at rest after the last job ended.
// What a frame time is: see FrameProbe.h. Goal: no frame over 50 ms.

#include "FrameProbe.h"
#include "LoadEmulator.h"
#include "Scenarios.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int runChildren(const QStringList &only) {
    struct Run {
        QString scenario;
        int delayMs;
    };
    const QList<Run> runs{{u"feed"_s, 0},   {u"feed"_s, 2000}, {u"map"_s, 0},
                          {u"map"_s, 2000}, {u"uploads"_s, 0}, {u"uploads"_s, 2000}};
    if (!LoadBench::LoadEmulator::seed())
        return 1;
    QStringList summary;
    int failures = 0;
    for (const Run &run : runs) {
        if (!only.isEmpty() && !only.contains(run.scenario))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--scenario"_s, run.scenario, u"--delay-ms"_s, QString::number(run.delayMs)});
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("summary "))
                summary.append(QString::fromUtf8(line.mid(8)));
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            ++failures;
            summary.append(
                u"%1, %2 ms: FAILED (exit %3)"_s.arg(run.scenario).arg(run.delayMs).arg(child.exitCode()));
        }
    }
    std::printf("== summary (frame time median / p99 / max, frames over 50 ms; goal: none, and no loop gap "
                "over 50 ms)\n");
    for (const QString &line : summary)
        std::printf("%s\n", qPrintable(line));
    return failures ? 2 : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype scenarioAt = args.indexOf(u"--scenario"_s);
    if (scenarioAt >= 0 && scenarioAt + 1 < args.size()) {
        const qsizetype delayAt = args.indexOf(u"--delay-ms"_s);
        const int delay = delayAt >= 0 && delayAt + 1 < args.size() ? args.at(delayAt + 1).toInt() : 0;
        return LoadBench::runScenario(argc, argv, args.at(scenarioAt + 1), delay);
    }
    QCoreApplication app(argc, argv);
    const qsizetype onlyAt = args.indexOf(u"--only"_s);
    const QStringList only =
        onlyAt >= 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1).split(u',') : QStringList();
    return runChildren(only);
}
