/*
 * Drives the real client window through one load scenario and prints frame times, loop gaps and,
 * for uploads, memory. runScenario() sets up the environment and the application, Client::start()
 * brings up the emulator, a signed-in session and the feed, and one scenario function then moves a
 * view through drive(), which reports its steps to a FrameProbe. The order matters: the probe sees
 * deliveries only through a ProbedApplication, and the client must find the overridden hosts and
 * the stored token when it starts. The exit code is 0 for a scenario that went through, 1 for a
 * failed set-up or an unknown name, and 3 for a scenario that fell short.
 */
#include "Scenarios.h"

#include "FrameProbe.h"
#include "LoadEmulator.h"
#include "TestSupport.h"
#include "WayForm.h"

#include "api/Urls.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Startup.h"
#include "map/TileMapView.h"
#include "pages/common/PagedWayModel.h"
#include "pages/common/PostGridView.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "pages/upload/PostProvider.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace LoadBench {

namespace {

// Both the timer in drive() and FrameProbe::begin() take this period. They have to agree, since
// the probe uses it to tell a view that keeps moving from one that stood.
constexpr int kStepMs = 16;
// In scroll bar units a step: 30 every 16 ms is about 1875 a second.
constexpr int kScrollStep = 30;
constexpr int kMarkers = 300;
constexpr double kMarkersLat = 56.85;
constexpr double kMarkersLng = 35.90;
constexpr double kMarkersRadiusKm = 8;
constexpr int kMapSeconds = 20;
constexpr int kUploads = 10;

// The key includes its colon. The kernel gives kB, so "VmRSS: 204800 kB" becomes 200. The result
// is -1 when the file or the line is missing.
double statusMiB(const QByteArray &key) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The heap in use (what a leak grows; resident memory also holds what the allocator keeps).
double heapMiB() {
    // Large blocks are mapped on their own and counted only in hblkhd, so uordblks alone would
    // miss them.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// Starts the peak (VmHWM) afresh at the current resident size.
void resetPeak() {
    // Without this the peak would still hold whatever the start-up and the preparation reached.
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The condition never holds, so the wait lasts its whole time.
void settle(int ms) {
    TestSupport::waitUntil([] { return false; }, ms);
}

// Resident memory once it holds still: two readings a second apart within 0.2 MiB, after at
// least 3 s (posters asked 2 s ago are still coming in), at most 30 s.
double restingMiB() {
    settle(2000);
    double last = statusMiB("VmRSS:");
    // With readings of 200.0, 201.0 and 201.1 the last is returned after 4 s. The 28 rounds after
    // the first 2 s make up the 30 s limit, after which the latest reading counts even if it still
    // moves.
    for (int i = 0; i < 28; ++i) {
        settle(1000);
        const double now = statusMiB("VmRSS:");
        if (std::abs(now - last) < 0.2)
            return now;
        last = now;
    }
    return last;
}

// Calls step every kStepMs until it returns false or the time is up; tells the probe when
// each step that moved the view was due. step(moved) sets moved when it changed the view.
bool drive(FrameProbe &probe, const std::function<bool(bool *moved)> &step, int timeoutMs) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kStepMs);
    QEventLoop loop;
    // The first step is thus due one period from now.
    qint64 lastDue = probe.now();
    bool finished = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // A step due while the thread was held is due when it should have run.
        const qint64 due = lastDue + qint64(kStepMs) * 1000000;
        bool moved = false;
        const bool more = step(&moved);
        // This still runs inside the timer's delivery. Even a paint that happens within the step
        // finds its due time, because the probe looks for it only once the outermost delivery has
        // returned.
        if (moved) {
            // With the last step due at 100 ms and this one running at 150, 116 is reported, so
            // the wait counts in full. If the timer fires early and it is only 115, the minimum
            // keeps the due time out of the future.
            probe.stepDue(std::min(due, probe.now()));
            lastDue = std::min(due, probe.now());
        } else {
            // While the view stands, the reference moves along with the clock; otherwise the
            // standing time would count as lateness of the next step that moves.
            lastDue = probe.now();
        }
        if (!more) {
            finished = true;
            loop.quit();
        }
    });
    // Tied to the loop, so a timeout left over after an early finish is dropped with it. On a
    // timeout finished stays false, which tells the caller the steps did not run out.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    loop.exec();
    return finished;
}

QString summaryOf(const FrameProbe::Figures &f) {
    // Both limits must hold. No slow frame but a loop gap of 62 ms is still NOT MET, which catches
    // a held thread at a moment when no frame was due.
    const bool met = f.framesOver50 == 0 && f.longestLoopGapMs <= 50;
    return u"%1 / %2 / %3 ms, %4 over 50 ms (%5 frames; longest loop gap %6 ms): %7"_s
        .arg(f.medianMs, 0, 'f', 1)
        .arg(f.p99Ms, 0, 'f', 1)
        .arg(f.maxMs, 0, 'f', 1)
        .arg(f.framesOver50)
        .arg(f.frames)
        .arg(f.longestLoopGapMs, 0, 'f', 0)
        .arg(met ? u"met"_s : u"NOT MET"_s);
}

void print(const QString &name, const FrameProbe::Figures &f) {
    std::printf("%s: frame time median %.1f ms, p99 %.1f ms, max %.1f ms; %d over 50 ms of %d frames "
                "(%d more without a step: posters, tiles)\n",
                qPrintable(name), f.medianMs, f.p99Ms, f.maxMs, f.framesOver50, f.frames, f.idleFrames);
    std::printf("  painting a frame: median %.1f ms, max %.1f ms; longest loop gap (1 ms timer) %.1f ms\n",
                f.paintMedianMs, f.paintMaxMs, f.longestLoopGapMs);
    std::printf("  slowest deliveries:");
    for (const FrameProbe::Slow &s : f.slowest)
        std::printf(" %.1f ms (CPU %.1f) %s;", double(s.ns) / 1e6, double(s.cpuNs) / 1e6, qPrintable(s.what));
    std::printf("\n");
}

// The running client and its emulator. Members are destroyed in reverse order, so the window goes
// before the server it talks to. index and feed point into the window's screens and are not owned
// here.
struct Client {
    LoadEmulator emulator;
    QString token;
    std::unique_ptr<Main> root;
    Index *index = nullptr;
    HomeModule *feed = nullptr;

    bool start(int delayMs) {
        if (!emulator.start())
            return false;
        // The hosts have to be replaced before the window exists and the start-up sends its first
        // request.
        Urls::overrideServerOrigin(emulator.origin());
        Urls::overrideTileHost(emulator.origin());
        Urls::overrideNominatimHost(emulator.origin());
        const QJsonObject login{{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}};
        token = emulator.call("POST", u"/api/user/login"_s, login).body[u"auth_token"_s].toString();
        const QJsonObject scatter{{u"count"_s, kMarkers},
                                  {u"lat"_s, kMarkersLat},
                                  {u"lng"_s, kMarkersLng},
                                  {u"radius_km"_s, kMarkersRadiusKm}};
        // The token is checked first, so no markers are placed after a failed sign-in.
        if (token.isEmpty() || emulator.call("POST", u"/__emulator/ways/scatter"_s, scatter).status != 200) {
            std::printf("cannot sign in or place the markers\n");
            return false;
        }
        // The delay is set only after signing in and placing the markers, so those calls do not
        // wait for it. The count is far beyond what a run sends.
        if (delayMs > 0) {
            const QJsonObject delay{
                {u"path_prefix"_s, u"/"_s}, {u"count"_s, 100000000}, {u"delay_ms"_s, delayMs}};
            emulator.call("POST", u"/__emulator/faults"_s, delay);
        }
        // The stored token makes the client start signed in, and the stored position is the centre
        // the markers were scattered around.
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s},
                                            {u"language_code"_s, u"en"_s},
                                            {u"token"_s, token},
                                            {u"add_lat"_s, QString::number(kMarkersLat)},
                                            {u"add_lng"_s, QString::number(kMarkersLng)},
                                            {u"add_zoom"_s, u"12"_s}});
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        root->show();
        // The program's own start-up (the pool sized to the cores, the store read), not
        // only the root's.
        runStartup(root.get(), u"/index"_s);
        const bool shown = TestSupport::waitUntil(
            [&] {
                // Both pointers are looked up afresh at each poll, since the screen and its module
                // may not be there yet. Once the wait succeeds, neither is null.
                index = qobject_cast<Index *>(root->router()->currentScreen());
                feed = index ? qobject_cast<HomeModule *>(index->currentModule()) : nullptr;
                return feed && feed->state()->ways()->rowCount() > 0;
            },
            60000);
        if (!shown)
            std::printf("the feed did not show\n");
        return shown;
    }
};

// Scrolls from the top to the end of the last page, at a fixed step, whatever the pages take to
// arrive.
int feedScenario(Client &client, const QString &name) {
    PostGridView *grid = client.feed->grid();
    HomeModuleState *state = client.feed->state();
    FrameProbe probe;
    probe.begin(kStepMs);
    const bool done = drive(
        probe,
        [&](bool *moved) {
            QScrollBar *bar = grid->verticalScrollBar();
            if (bar->value() < bar->maximum()) {
                // The last step is cut to what is left: from 990 with a maximum of 1000 it goes to
                // 1000.
                bar->setValue(std::min(bar->maximum(), bar->value() + kScrollStep));
                *moved = true;
                return true;
            }
            // At the loaded end the view stands but the drive goes on, without setting moved,
            // while a page is loading or more remain. A new page raises the maximum and the
            // scrolling resumes.
            return state->page() < state->maxPage() || state->pageLoading();
        },
        900000);
    const FrameProbe::Figures f = probe.end();
    const int tiles = int(state->ways()->rowCount());
    print(u"%1, %2 tiles scrolled to the end"_s.arg(name).arg(tiles), f);
    std::printf("summary %s: %s\n", qPrintable(name), qPrintable(summaryOf(f)));
    // Reaching the end is not enough: a feed that came up short of the 1000 ways would give
    // figures for a lighter load.
    return done && tiles >= kFeedWays ? 0 : 3;
}

void send(QWidget *to, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
    // A move has no button of its own; the one held down is passed in buttons. For a release,
    // buttons no longer holds the left one.
    QMouseEvent event(type, at, to->mapTo(to->window(), at), to->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

void wheel(QWidget *to, const QPointF &at, int notch) {
    // 120 is the angle delta of one notch of a common wheel, in eighths of a degree, so 15
    // degrees. The sign gives the direction.
    QWheelEvent event(at, to->mapToGlobal(at), QPoint(), QPoint(0, notch * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(to, &event);
}

int mapScenario(Client &client, const QString &name) {
    // The module changes by way of the index, so the wait below asks for the current module until
    // it is the map and holds the markers.
    client.index->select(2);
    MapModule *module = nullptr;
    const bool shown = TestSupport::waitUntil(
        [&] {
            module = qobject_cast<MapModule *>(client.index->currentModule());
            return module && module->markerLayer()->markers().size() >= kMarkers;
        },
        60000);
    if (!shown) {
        std::printf("the map did not show the markers\n");
        return 3;
    }
    TileMapView *view = module->map();
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    // A drag of 30 moves, then 8 notches in and 8 out; each drag turns a quarter, so the path
    // goes round a square over the markers.
    const QList<QPointF> directions{{12, 0}, {0, 12}, {-12, 0}, {0, -12}};
    int step = 0;
    // Step 0 presses, 1 to 30 move, 31 releases, 32 to 39 turn the wheel one way and 40 to 47
    // back. At 16 ms a step that is 768 ms a cycle.
    const int cycle = 32 + 16;
    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.begin(kStepMs);
    const qsizetype before = module->markerLayer()->markers().size();
    drive(
        probe,
        [&](bool *moved) {
            const int at = step % cycle;
            // Step 100 is step 4 of the third cycle, so the direction is (-12, 0) and the pointer
            // is 3 * 12 = 36 pixels left of the centre.
            const QPointF direction = directions.at((step / cycle) % directions.size());
            const QPointF pointer = centre + direction * (at - 1);
            if (at == 0) {
                send(view, QEvent::MouseButtonPress, centre, Qt::LeftButton);
            } else if (at <= 30) {
                send(view, QEvent::MouseMove, pointer, Qt::LeftButton);
                *moved = true;
            } else if (at == 31) {
                // The release is where the last move was, 29 steps out, so it adds no movement of
                // its own.
                send(view, QEvent::MouseButtonRelease, centre + direction * 29, Qt::NoButton);
            } else {
                // As many notches out as in, so the zoom does not drift from cycle to cycle.
                wheel(view, centre, at < 40 ? 1 : -1);
                *moved = true;
            }
            ++step;
            // Once the 20 s are over the current cycle is still finished, so no button stays
            // pressed and the count of cycles is whole. The time limit below leaves 10 s for this.
            return clock.elapsed() < kMapSeconds * 1000 || at != cycle - 1;
        },
        (kMapSeconds + 10) * 1000);
    const FrameProbe::Figures f = probe.end();
    print(u"%1, %2 markers, %3 drags and zooms"_s.arg(name).arg(before).arg(step / cycle), f);
    std::printf("summary %s: %s\n", qPrintable(name), qPrintable(summaryOf(f)));
    return 0;
}

// Writes a clip of 2 s at 10 frames a second. The hue turns by 36 degrees for each i, so the ten
// clips differ in content. False when ffmpeg cannot be started, fails or takes over a minute.
bool makeClip(const QString &path, int i) {
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"testsrc=size=64x48:rate=10:duration=2"_s, u"-vf"_s,
                               u"hue=h=%1"_s.arg(i * 36), u"-pix_fmt"_s, u"yuv420p"_s, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

int uploadsScenario(Client &client, const QString &name) {
    HomeModuleState *state = client.feed->state();
    PostGridView *grid = client.feed->grid();
    // Three pages loaded and scrolled through, so the scroll below meets no new tiles.
    while (state->ways()->rowCount() < 36) {
        state->loadNextPage();
        TestSupport::waitUntil([&] { return !state->pageLoading(); }, 30000);
    }
    QScrollBar *bar = grid->verticalScrollBar();
    // Steps of half a viewport bring each loaded row into view at some stop.
    for (int v = 0; v <= bar->maximum(); v += grid->viewport()->height() / 2) {
        bar->setValue(v);
        settle(100);
    }
    bar->setValue(0);
    // Declared here because both batches of uploads name these files; the folder must last until
    // the second batch has ended.
    QTemporaryDir clips;
    QStringList files;
    for (int i = 0; i < kUploads; ++i) {
        files.append(clips.filePath(u"drive %1.mp4"_s.arg(i + 1)));
        if (!makeClip(files.last(), i)) {
            std::printf("ffmpeg could not make a clip\n");
            return 3;
        }
    }
    // Measured after the scrolling and the clips, so neither counts as memory of the uploads.
    const double before = restingMiB();
    const double heapBefore = heapMiB();
    PostProvider *provider = PostProvider::instance();
    int ended = 0, completed = 0;
    // A failed upload raises ended as well, so the waits below finish; only completed tells
    // whether the uploads worked.
    QObject::connect(provider, &PostProvider::jobEnded, [&](int, bool ok) {
        ++ended;
        completed += ok ? 1 : 0;
    });
    resetPeak();
    FrameProbe probe;
    // Begun before the uploads are queued, so the time the queueing holds the thread shows in the
    // loop gap.
    probe.begin(kStepMs);
    for (int i = 0; i < kUploads; ++i)
        provider->uploadNewContent(files.at(i), {}, TestSupport::wayForm(u"Load street %1"_s.arg(i + 1)),
                                   TestSupport::wayFormOrder());
    int direction = 1;
    drive(
        probe,
        [&](bool *moved) {
            // Up and down over what is loaded, the upload rows above the tiles.
            if ((direction > 0 && bar->value() >= bar->maximum()) || (direction < 0 && bar->value() <= 0))
                direction = -direction;
            // The maximum can change as rows come and go, hence the clamp. At 1000 of 1000 the
            // direction has just turned, and the next value is 970.
            bar->setValue(std::clamp(bar->value() + direction * kScrollStep, 0, bar->maximum()));
            *moved = true;
            return ended < kUploads;
        },
        1200000);
    const FrameProbe::Figures f = probe.end();
    // Read before the waits and the second batch, so the peak covers little beyond the probed
    // uploads.
    const double peak = statusMiB("VmHWM:");
    const double after = restingMiB();
    const double heapAfter = heapMiB();
    // Ten more, not probed: what the first ten left that ten more do not add again is what
    // the first upload sets up once (the tool runner, the chunk connection's thread, the
    // upload rows' kinds), not memory the uploads keep.
    for (int i = 0; i < kUploads; ++i)
        provider->uploadNewContent(files.at(i), {},
                                   TestSupport::wayForm(u"Load street again %1"_s.arg(i + 1)),
                                   TestSupport::wayFormOrder());
    // ended carries on from the first batch, so both together make 20.
    TestSupport::waitUntil([&] { return ended >= 2 * kUploads; }, 1200000);
    const double afterMore = restingMiB();
    const double heapAfterMore = heapMiB();
    print(u"%1, %2 uploads queued (%3 completed) while the feed scrolls"_s.arg(name).arg(kUploads).arg(
              completed),
          f);
    std::printf("  resident memory: before %.1f MiB, peak %.1f MiB, after %.1f MiB (%+.1f MiB); heap in use "
                "%.1f -> %.1f MiB\n",
                before, peak, after, after - before, heapBefore, heapAfter);
    std::printf("  after ten more: resident %.1f MiB (%+.1f MiB over the first ten's), heap in use %.1f MiB "
                "(%+.1f)\n",
                afterMore, afterMore - after, heapAfterMore, heapAfterMore - heapAfter);
    std::printf(
        "summary %s: %s; memory before %.1f, peak %.1f, after %.1f MiB (heap %+.1f MiB), after ten more "
        "%.1f MiB (heap %+.1f MiB)\n",
        qPrintable(name), qPrintable(summaryOf(f)), before, peak, after, heapAfter - heapBefore, afterMore,
        heapAfterMore - heapAfter);
    // All uploads of both batches must have completed, not merely ended.
    return completed == 2 * kUploads ? 0 : 3;
}

} // namespace

// argc is a reference because QApplication keeps one to it for as long as it lives.
int runScenario(int &argc, char **argv, const QString &scenario, int delayMs) {
    // Fresh disk caches: every poster and tile is downloaded and decoded as on a first run.
    QTemporaryDir cache;
    // Set before the application exists, so that nothing has looked up the cache folder yet.
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    ProbedApplication app(argc, argv);
    // The request layer's line for every answer would bury the figures.
    QLoggingCategory::setFilterRules(u"lorvans.api.info=false"_s);
    // Declared after the application, so its window is destroyed while the application still
    // exists.
    Client client;
    if (!client.start(delayMs))
        return 1;
    // Gives the start-up's last work half a second to pass before a scenario begins to measure.
    settle(500);
    const QString name = u"%1, answers after %2 ms"_s.arg(scenario).arg(delayMs);
    if (scenario == u"feed")
        return feedScenario(client, name);
    if (scenario == u"map")
        return mapScenario(client, name);
    if (scenario == u"uploads")
        return uploadsScenario(client, name);
    std::printf("unknown scenario %s\n", qPrintable(scenario));
    return 1;
}

} // namespace LoadBench
