#pragma once

#include <QDateTime>

#include <atomic>
#include <cstdint>

// The emulator's idea of now. Tests move it forward through the control surface, so that codes
// and tokens expire without anyone waiting.
class Clock {
public:
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addMSecs(m_offsetMs.load()); }
    void advance(std::int64_t ms) { m_offsetMs += ms; }
    std::int64_t offsetMs() const { return m_offsetMs.load(); }

private:
    std::atomic<std::int64_t> m_offsetMs{0};
};
