/*
 * Times the outermost event deliveries on the UI thread while a probe is active and sorts those
 * that painted into frames with and without a step behind them. ProbedApplication::notify()
 * measures a delivery and hands it to delivered(), which pairs a paint with the due time left by
 * stepDue(). A separate 1 ms ticker records how long the event loop stayed away. begin() clears
 * what an earlier run left, and end() turns the collected nanoseconds into millisecond figures.
 */
#include "FrameProbe.h"

#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kSlowKept = 6;

// With BENCH_LOAD_PERF_CONTROL naming perf's control fifo (perf record -D -1 --control
// fifo:PATH), perf samples only while a probe runs.
void tellPerf(const char *command) {
    const QByteArray path = qgetenv("BENCH_LOAD_PERF_CONTROL");
    if (path.isEmpty())
        return;
    QFile fifo(QString::fromLocal8Bit(path));
    // Opening a fifo for writing waits until its reader has it open. Unbuffered, the command goes
    // out with the write itself.
    if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fifo.write(command);
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Takes the list by value because sorting reorders it, and the caller's list stays in order of
// arrival. The index is rounded down: of 4 values the median is index 2, the third smallest; p99
// of 50 is index 49, the largest.
double quantile(QList<qint64> values, double q) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min<qsizetype>(values.size() - 1, qsizetype(q * double(values.size())));
    return ms(values.at(at));
}

QString describe(const char *className, const QObject *receiver, int type) {
    QString what = QString::fromLatin1(className);
    if (receiver && !receiver->objectName().isEmpty())
        what += u'/' + receiver->objectName();
    // Null for a type the enum does not name, such as an application's own event; the number
    // stands in then.
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return what + u' ' + (name ? QString::fromLatin1(name) : QString::number(type));
}

// The UI thread's own CPU time: a delivery that took longer on the clock waited for a core.
qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Nesting of deliveries on the UI thread and whether a paint happened inside the outermost.
int g_depth = 0;
bool g_painted = false;

} // namespace

FrameProbe *FrameProbe::s_active = nullptr;

FrameProbe::FrameProbe() {
    m_clock.start();
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(1);
    connect(&m_ticker, &QTimer::timeout, this, &FrameProbe::tick);
}

FrameProbe::~FrameProbe() {
    // Without this, notify() would go on calling a destroyed probe.
    if (s_active == this)
        s_active = nullptr;
}

void FrameProbe::begin(int stepMs) {
    m_stepNs = qint64(stepMs) * 1'000'000;
    m_frameTimes.clear();
    m_paintTimes.clear();
    m_slowest.clear();
    m_idleFrames = 0;
    m_longestGap = 0;
    // The first gap counts from here, so work done right after begin() shows in it.
    m_lastTick = now();
    m_lastFrame = -1;
    m_pendingDue = -1;
    m_running = true;
    s_active = this;
    m_ticker.start();
    tellPerf("enable\n");
}

FrameProbe::Figures FrameProbe::end() {
    // Sampling stops first, so the sorting below stays out of the profile.
    tellPerf("disable\n");
    m_running = false;
    s_active = nullptr;
    m_ticker.stop();
    Figures f;
    f.frames = int(m_frameTimes.size());
    f.idleFrames = m_idleFrames;
    f.medianMs = quantile(m_frameTimes, 0.5);
    f.p99Ms = quantile(m_frameTimes, 0.99);
    f.maxMs = m_frameTimes.isEmpty() ? 0 : ms(*std::max_element(m_frameTimes.begin(), m_frameTimes.end()));
    f.paintMedianMs = quantile(m_paintTimes, 0.5);
    f.paintMaxMs =
        m_paintTimes.isEmpty() ? 0 : ms(*std::max_element(m_paintTimes.begin(), m_paintTimes.end()));
    f.longestLoopGapMs = ms(m_longestGap);
    f.framesOver50 =
        int(std::count_if(m_frameTimes.begin(), m_frameTimes.end(), [](qint64 t) { return t > 50'000'000; }));
    f.slowest = m_slowest;
    return f;
}

void FrameProbe::stepDue(qint64 dueNs) {
    // Several steps can pass before one frame. The earliest due time stays, until a frame takes
    // it.
    if (m_pendingDue < 0)
        m_pendingDue = dueNs;
}

void FrameProbe::tick() {
    const qint64 t = now();
    if (m_lastTick >= 0)
        m_longestGap = std::max(m_longestGap, t - m_lastTick);
    m_lastTick = t;
}

void FrameProbe::delivered(const char *className, const QObject *receiver, int type, qint64 startNs,
                           qint64 endNs, qint64 cpuNs, bool painted) {
    const qint64 took = endNs - startNs;
    if (m_slowest.size() < kSlowKept || took > m_slowest.last().ns) {
        Slow slow{took, cpuNs, describe(className, receiver, type)};
        // The list runs from slowest to fastest. With 9, 7 and 4 ms kept, a delivery of 5 ms goes
        // in before the 4.
        auto at =
            std::find_if(m_slowest.begin(), m_slowest.end(), [&](const Slow &s) { return s.ns < took; });
        m_slowest.insert(at, slow);
        if (m_slowest.size() > kSlowKept)
            m_slowest.removeLast();
    }
    if (!painted)
        return;
    m_paintTimes.append(took);
    if (m_pendingDue < 0) {
        // Returns before m_lastFrame changes, so a poster's paint does not shorten the next
        // stepped frame.
        ++m_idleFrames;
        return;
    }
    // While the view keeps moving, from the frame of the step before; after it stood, from
    // the step that moved it again.
    const bool moving = m_lastFrame >= 0 && m_pendingDue <= m_lastFrame + m_stepNs + 1'000'000;
    // With 16 ms steps and the last frame at 100 ms, a step due by 117 counts as moving: a frame
    // ending at 120 took 20 ms. Due at 150 and ending at 158, it took 8.
    m_frameTimes.append(endNs - (moving ? m_lastFrame : m_pendingDue));
    m_pendingDue = -1;
    m_lastFrame = endNs;
}

bool ProbedApplication::notify(QObject *receiver, QEvent *event) {
    FrameProbe *probe = FrameProbe::active();
    if (!probe || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    if (event->type() == QEvent::Paint)
        g_painted = true;
    // Inner deliveries are not timed by themselves; their time and any paint belong to the
    // outermost one.
    if (g_depth > 0) {
        ++g_depth;
        const bool result = QApplication::notify(receiver, event);
        --g_depth;
        return result;
    }
    // The event, and the receiver (a deferred deletion), may be gone after the delivery.
    const int type = event->type();
    const char *className = receiver->metaObject()->className();
    const QPointer<QObject> alive(receiver);
    g_painted = type == QEvent::Paint;
    ++g_depth;
    const qint64 cpuStart = threadCpuNs();
    const qint64 start = probe->now();
    const bool result = QApplication::notify(receiver, event);
    const qint64 end = probe->now();
    const qint64 cpu = threadCpuNs() - cpuStart;
    --g_depth;
    // The delivery may itself have ended the probe.
    if (FrameProbe::active() == probe)
        probe->delivered(className, alive.data(), type, start, end, cpu, g_painted);
    g_painted = false;
    return result;
}
