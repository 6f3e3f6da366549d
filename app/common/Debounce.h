#pragma once
// A delay that starts over on every restart(): what follows a burst of gestures or
// typing runs once, after the burst. Tests call fire() instead of waiting.

#include <QObject>
#include <QTimer>

class Debounce : public QObject {
    Q_OBJECT
public:
    Debounce(int intervalMs, QObject *parent = nullptr)
        : QObject(parent) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, &Debounce::fired);
    }
    int interval() const { return m_timer.interval(); }
    bool pending() const { return m_timer.isActive(); }
    void restart() { m_timer.start(); }
    void cancel() { m_timer.stop(); }
    // Runs the pending action now, as if the delay had passed; nothing when none is pending.
    void fire() {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        emit fired();
    }

signals:
    void fired();

private:
    QTimer m_timer;
};
