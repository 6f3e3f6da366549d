// Resident memory of the client along one user's path, against the goals.
//
//   bench_memory              all of it, on the platform QT_QPA_PLATFORM names
//   bench_memory --preview F  the same with every way's preview replaced by the video file F
//                             (a 1280x720 one, say; the demo set's are 320x180)
//
// Rules screen: the real program (bin/lorvans, leaving after its first frame) against the
// minimal Qt window, fresh processes, alternating, medians of their peak resident memory.
//
// Then in this process, against the emulator seeded with the demo set and 100 more ways
// (each with posters of its own): the application root on the rules screen; the home
// feed after 108 tiles (nine pages) were loaded and scrolled through; a way page playing
// its preview (the host's QtMultimedia player, loaded on the first player as the program
// does); that page closed; 20 more way pages opened, played and closed. Each checkpoint
// prints VmRSS (current) and VmHWM (peak so far) from /proc/self/status and the heap in use.
// This process links the test support as well, so its own rules-screen figure stands a
// little above the program's.

#include "TestSupport.h"
#include "way/WayTestSupport.h"

#include "api/Urls.h"
#include "classes/ImageCache.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostGridView.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

constexpr int kExtraWays = 100;
constexpr int kFeedTiles = 100;
constexpr int kWayPages = 20;

double mib(double kib) {
    return kib / 1024.0;
}

struct Memory {
    double rss = 0;  // MiB
    double peak = 0; // MiB
    double heap = 0; // MiB
    // Resident by kind of mapping (MiB): the main heap, anonymous mappings (other threads'
    // malloc arenas, large blocks, stacks), files (libraries, fonts), the rest.
    double brk = 0;
    double anonymous = 0;
    double files = 0;
};

// Where the resident pages lie, from /proc/self/smaps.
void splitOfMappings(Memory &m) {
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    double *current = nullptr;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !parts[0].endsWith(':')) {
            const QByteArray name = parts.size() >= 6 ? parts[5] : QByteArray();
            current = name == "[heap]"       ? &m.brk
                      : name.isEmpty()       ? &m.anonymous
                      : name.startsWith('/') ? &m.files
                                             : nullptr;
        } else if (current && parts.size() >= 2 && parts[0] == "Rss:") {
            *current += mib(parts[1].toDouble());
        }
    }
}

Memory memoryNow() {
    Memory m;
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                m.rss = mib(parts[1].toDouble());
            else if (parts.size() >= 2 && parts[0] == "VmHWM:")
                m.peak = mib(parts[1].toDouble());
        }
    }
    const struct mallinfo2 info = mallinfo2();
    m.heap = double(info.uordblks + info.hblkhd) / 1048576.0;
    splitOfMappings(m);
    return m;
}

void settle(int ms) {
    TestSupport::waitUntil([] { return false; }, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Memory checkpoint(const char *name) {
    const Memory m = memoryNow();
    std::printf("%-40s current %6.1f MB  peak %6.1f MB  heap %6.1f MB  widgets %d\n", name, m.rss, m.peak,
                m.heap, int(QApplication::allWidgets().size()));
    std::printf("%-40s resident: main heap %5.1f  anonymous %5.1f  files %5.1f MB\n", "", m.brk, m.anonymous,
                m.files);
    std::fflush(stdout);
    return m;
}

const char *verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Peak resident memory of one run of a program that leaves after its first frame, in MiB.
double peakOfRun(const QString &program, const QString &tmp) {
    QByteArray path = program.toLocal8Bit();
    char *argv[] = {path.data(), nullptr};
    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("LORVANS_SETTINGS_FILE=") && !entry.startsWith("XDG_RUNTIME_DIR="))
            env.append(entry);
    }
    env.append("LORVANS_EXIT_AFTER_FIRST_FRAME=1");
    env.append("LORVANS_SETTINGS_FILE=" + (tmp + u"/settings.json"_s).toLocal8Bit());
    env.append("XDG_RUNTIME_DIR=" + tmp.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return mib(double(usage.ru_maxrss));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void rulesScreenOfTheProgram() {
    const QString bin = QStringLiteral(LORVANS_BINARY_DIR);
    QTemporaryDir tmp;
    std::vector<double> app, minimal;
    for (int i = 0; i < 7; ++i) {
        app.push_back(peakOfRun(bin + u"/bin/lorvans"_s, tmp.path()));
        minimal.push_back(peakOfRun(bin + u"/bench/bench_minimal_window"_s, tmp.path()));
    }
    if (std::count(app.begin(), app.end(), -1.0) || std::count(minimal.begin(), minimal.end(), -1.0)) {
        std::printf("rules screen: a run of the program or the minimal window failed\n");
        return;
    }
    const double a = median(app), m = median(minimal);
    std::printf("rules screen, bin/lorvans (peak, 7 runs):    %6.1f MB; minimal window %6.1f MB; "
                "difference %5.1f MB (goal <= 15: %s)\n",
                a, m, a - m, verdict(a - m <= 15));
}

// The emulator with the demo set and kExtraWays more, seeded once into the build tree.
struct EmulatorProcess {
    QProcess process;
    QString origin;

    static QString seededData() {
        return QStringLiteral(LORVANS_BINARY_DIR) + u"/bench/emulator-extra-ways"_s;
    }

    bool start(const QString &data = seededData()) {
        const QString bin = QStringLiteral(LORVANS_BINARY_DIR);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(bin + u"/bin/emulator"_s, {u"--port"_s, u"0"_s, u"--data"_s, data, u"--seed"_s,
                                                 u"demo"_s, u"--extra-ways"_s, QString::number(kExtraWays)});
        QByteArray line;
        QElapsedTimer clock;
        clock.start();
        while (!line.contains('\n') && clock.elapsed() < 180000) {
            if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
                break;
            line += process.readAllStandardOutput();
        }
        const QByteArray prefix = "listening on ";
        const qsizetype at = line.indexOf(prefix);
        if (at < 0) {
            std::printf("emulator did not start: %s\n", process.readAllStandardError().constData());
            return false;
        }
        origin = QString::fromUtf8(line.mid(at + prefix.size()).split('\n').first().trimmed());
        return true;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    ~EmulatorProcess() { stop(); }
};

// A copy of the seeded data (seeded first if need be) whose previews are all the given file.
bool dataWithPreview(const QString &preview, const QString &copy) {
    {
        EmulatorProcess seeding;
        if (!seeding.start())
            return false;
    }
    QProcess cp;
    cp.start(u"cp"_s, {u"-a"_s, EmulatorProcess::seededData() + u"/."_s, copy});
    if (!cp.waitForFinished(120000) || cp.exitCode() != 0)
        return false;
    const QDir previews(copy + u"/media/previews"_s);
    const QStringList files = previews.entryList({u"*.webm"_s}, QDir::Files);
    for (const QString &name : files) {
        if (!QFile::remove(previews.filePath(name)) || !QFile::copy(preview, previews.filePath(name)))
            return false;
    }
    std::printf("previews: %lld files replaced by %s\n", qlonglong(files.size()), qPrintable(preview));
    return !files.isEmpty();
}

// Page faults and CPU time of this process (all its threads) since the last call.
struct Usage {
    long faults = 0;
    double cpuMs = 0;
    static Usage now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return {u.ru_minflt + u.ru_majflt, ms(u.ru_utime) + ms(u.ru_stime)};
    }
};

void scrollThrough(PostGridView *grid) {
    for (int v = 0; v <= grid->maxScrollExtent(); v += grid->viewport()->height() / 2) {
        grid->verticalScrollBar()->setValue(v);
        // Let the visible posters arrive before moving on, as a reader would.
        settle(150);
    }
    grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
    settle(500);
}

// Frames a page must have painted before it counts as playing: a player that only reports
// "playing" may show nothing.
constexpr int kFramesToShow = 10;

// Opens a way page, waits until its preview has played for a while and painted frames; null
// when it does not. `frames`: what the page painted by then.
WayPage *openPlaying(Router *router, const QString &wayId, int *frames) {
    router->push(Locations::wayPage(wayId));
    WayPage *page = nullptr;
    VideoPlayer *player = nullptr;
    const bool playing = TestSupport::waitUntil(
        [&] {
            page = qobject_cast<WayPage *>(router->currentScreen());
            player = page ? page->state()->player() : nullptr;
            return player && page->findChild<QWidget *>(u"wayContent"_s) && player->isPlaying() &&
                   player->position() > 500 && player->framesShown() >= kFramesToShow;
        },
        20000);
    *frames = player ? player->framesShown() : 0;
    return playing ? page : nullptr;
}

// Sound messages of the players (no sound server on a build machine): counted, so a run
// shows whether the audio output tried to connect at all.
int g_audioFailures = 0;
QtMessageHandler g_previousHandler = nullptr;

void countAudioFailures(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text.contains(u"Failed to connect"_s))
        ++g_audioFailures;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

bool closeWayPage(Router *router) {
    router->pop();
    const bool back = TestSupport::waitUntil([&] { return qobject_cast<Index *>(router->currentScreen()); });
    settle(300);
    return back;
}

int runClientPath(const QString &preview) {
    QTemporaryDir copy;
    if (!preview.isEmpty() && !dataWithPreview(preview, copy.path())) {
        std::printf("could not replace the previews by %s\n", qPrintable(preview));
        return 1;
    }
    EmulatorProcess emulator;
    if (!emulator.start(preview.isEmpty() ? EmulatorProcess::seededData() : copy.path()))
        return 1;
    Urls::overrideServerOrigin(emulator.origin);
    TestSupport::RecordingSettingsStore *store =
        TestSupport::installRecordingStore({{u"language_code"_s, u"en"_s}});
    WayTest::installHostVideo();

    Main root;
    root.resize(1280, 720);
    root.show();
    root.start(u"/"_s);
    if (!TestSupport::waitUntil([&] { return root.started(); }, 10000))
        return 1;
    settle(300);
    const Memory rules = checkpoint("rules screen (this process)");

    store->values.insert(u"read_rules"_s, u"true"_s);
    root.router()->go(u"/index"_s);
    HomeModule *feed = nullptr;
    TestSupport::waitUntil(
        [&] {
            auto *index = qobject_cast<Index *>(root.router()->currentScreen());
            feed = index ? qobject_cast<HomeModule *>(index->currentModule()) : nullptr;
            return feed && feed->state()->ways()->rowCount() > 0;
        },
        10000);
    if (!feed) {
        std::printf("the feed did not show\n");
        return 1;
    }
    while (feed->state()->ways()->rowCount() < kFeedTiles &&
           feed->state()->page() < feed->state()->maxPage()) {
        feed->state()->loadNextPage();
        TestSupport::waitUntil([&] { return !feed->state()->pageLoading(); }, 10000);
        settle(50);
    }
    const int tiles = int(feed->state()->ways()->rowCount());
    scrollThrough(feed->grid());
    const Memory feedMemory = checkpoint(qPrintable(u"feed, %1 tiles loaded and scrolled"_s.arg(tiles)));
    std::printf("  poster cache: %.1f MB decoded in memory (bound %.0f MB)\n",
                ImageCache::shared().memoryUsage() / 1048576.0,
                ImageCache::shared().memoryLimit() / 1048576.0);

    QStringList videoWays;
    for (const ShortLorvanModel &way : feed->state()->ways()->items())
        if (way.typeContent() && way.typeContent()->name().contains(u"Video"_s))
            videoWays.append(way.uuid());
    if (videoWays.size() < 2) {
        std::printf("no ways with a preview in the feed\n");
        return 1;
    }
    std::vector<int> frames(kWayPages + 1, 0);
    WayPage *first = openPlaying(root.router(), videoWays[0], &frames[0]);
    if (!first) {
        std::printf("the way page did not play its preview (%d frames shown)\n", frames[0]);
        return 1;
    }
    const int framesBefore = first->state()->player()->framesShown();
    const Usage usageBefore = Usage::now();
    QElapsedTimer playingClock;
    playingClock.start();
    settle(1000);
    const Usage usageAfter = Usage::now();
    const double playedSeconds = playingClock.elapsed() / 1000.0;
    frames[0] = first->state()->player()->framesShown();
    const Memory playing = checkpoint("way page playing its preview");
    std::printf("  playing: %.0f page faults and %.0f ms CPU per second, %.0f frames painted per second\n",
                (usageAfter.faults - usageBefore.faults) / playedSeconds,
                (usageAfter.cpuMs - usageBefore.cpuMs) / playedSeconds,
                (frames[0] - framesBefore) / playedSeconds);
    if (!closeWayPage(root.router()))
        return 1;
    const Memory closed = checkpoint("way page closed (back on the feed)");
    for (int i = 0; i < kWayPages; ++i) {
        if (!openPlaying(root.router(), videoWays[(i + 1) % videoWays.size()], &frames[i + 1])) {
            std::printf("way page %d did not play its preview (%d frames shown)\n", i + 1, frames[i + 1]);
            return 1;
        }
        if (!closeWayPage(root.router()))
            return 1;
    }
    settle(1000);
    const Memory after = checkpoint(qPrintable(u"%1 more way pages opened and closed"_s.arg(kWayPages)));

    std::printf("frames painted by each way page (at least %d each):", kFramesToShow);
    for (int n : frames)
        std::printf(" %d", n);
    std::printf("\n\"Failed to connect\" messages of the audio output: %d\n", g_audioFailures);
    const Usage total = Usage::now();
    std::printf("whole run: %ld page faults, %.0f ms CPU\n", total.faults, total.cpuMs);

    std::printf("goals (current resident memory):\n");
    std::printf("  feed with %d tiles:      %6.1f MB (goal <= 65: %s)\n", tiles, feedMemory.rss,
                verdict(feedMemory.rss <= 65));
    std::printf("  way page playing:        %6.1f MB (goal <= 100: %s)\n", playing.rss,
                verdict(playing.rss <= 100));
    std::printf("  %d way pages grow it by: %6.1f MB (goal <= 5: %s; %+.1f MB heap)\n", kWayPages,
                after.rss - closed.rss, verdict(after.rss - closed.rss <= 5), after.heap - closed.heap);
    std::printf("  rules screen here:       %6.1f MB (the program's figure against the minimal window is "
                "above)\n",
                rules.rss);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // A fresh disk cache: every poster is downloaded and decoded as on a first run.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("LORVANS_MEDIA_MODULE"))
        qputenv("LORVANS_MEDIA_MODULE", LORVANS_BINARY_DIR "/bin/data/lorvans_media.so");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("== resident memory (%s)\n", qgetenv("QT_QPA_PLATFORM").constData());
    rulesScreenOfTheProgram();
    QApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(countAudioFailures);
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(u"--preview"_s);
    const QString preview = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    if (at >= 0 && !QFile::exists(preview)) {
        std::printf("--preview needs an existing video file\n");
        return 2;
    }
    return runClientPath(preview);
}
