#pragma once
// Frame times on the UI thread, as a user waiting for the next picture sees them.
//
// The application's notify() (ProbedApplication) times every event the UI thread delivers
// at the outermost level. A delivery during which any widget received a paint event is a
// frame: the window's backing store was painted and flushed, and the frame stands when
// that delivery returns.
//
// The driver of a scenario moves the view in steps at a steady rate and tells the probe
// when each step was due (stepDue). A frame's time is the time from the frame of the step
// before to the frame that shows the next step: 16.7 ms at 60 steps a second when nothing
// else holds the thread, and the whole wait when something does (a step that could not
// run on time counts as due when it should have run). After the view stood still (the
// feed's loaded end reached before its next page), the first frame counts from the step
// that moved it again. Frames with no step behind them (a poster or tile arriving while
// the view stands) are counted apart, not in the frame times; their cost shows in the
// painting times and the loop gap.
//
// Beside the frames: the longest gap between the ticks of a 1 ms timer (the longest time
// the event loop did not come round, whatever held it) and the slowest single deliveries
// with their receiver and event type (what to profile).

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class FrameProbe : public QObject {
public:
    struct Slow {
        qint64 ns = 0;
        qint64 cpuNs = 0; // the UI thread's CPU time in it
        QString what;     // "ReceiverClass/objectName EventType"
    };
    struct Figures {
        int frames = 0;     // frames with a step behind them
        int idleFrames = 0; // frames without one
        double medianMs = 0, p99Ms = 0, maxMs = 0;
        double paintMedianMs = 0, paintMaxMs = 0; // the frame deliveries themselves
        double longestLoopGapMs = 0;              // between 1 ms ticks
        int framesOver50 = 0;
        QList<Slow> slowest; // the slowest deliveries, slowest first
    };

    FrameProbe();
    ~FrameProbe() override;

    // stepMs: the driver's period.
    void begin(int stepMs);
    Figures end();
    bool running() const { return m_running; }
    // The driver moved the view in a step that was due at this time (now(), or earlier
    // when the step ran late).
    void stepDue(qint64 dueNs);
    qint64 now() const { return m_clock.nsecsElapsed(); }

    static FrameProbe *active() { return s_active; }
    // From ProbedApplication::notify, UI thread only.
    // receiver is null when the delivery deleted it.
    void delivered(const char *className, const QObject *receiver, int type, qint64 startNs, qint64 endNs,
                   qint64 cpuNs, bool painted);

private:
    void tick();

    static FrameProbe *s_active;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    bool m_running = false;
    qint64 m_lastTick = -1;
    qint64 m_longestGap = 0;
    qint64 m_lastFrame = -1; // the last frame with a step behind it
    qint64 m_stepNs = 0;
    qint64 m_pendingDue = -1; // the first step due since the last frame
    QList<qint64> m_frameTimes;
    QList<qint64> m_paintTimes;
    int m_idleFrames = 0;
    QList<Slow> m_slowest;
};

// Times the UI thread's deliveries for the probe that is running.
class ProbedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
