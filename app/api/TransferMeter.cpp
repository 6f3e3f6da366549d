#include "TransferMeter.h"

#include <cmath>

TransferMeter::TransferMeter(std::chrono::milliseconds window)
    : m_window(window.count()) {}

void TransferMeter::start(qint64 total, qint64 now) {
    m_total = std::max<qint64>(0, total);
    m_samples = {{now, 0}};
}

void TransferMeter::add(qint64 done, qint64 now) {
    if (m_samples.isEmpty())
        m_samples.append({now, 0});
    done = std::clamp<qint64>(done, 0, m_total);
    if (now < m_samples.last().first)
        now = m_samples.last().first;
    if (done < m_samples.last().second) {
        // Sent again from an earlier point: the rate starts over from here.
        m_samples = {{now, done}};
        return;
    }
    m_samples.append({now, done});
    // Keep one sample at or before the window's start, so the window is always covered.
    while (m_samples.size() > 2 && m_samples.at(1).first <= now - m_window)
        m_samples.removeFirst();
}

double TransferMeter::bytesPerSecond() const {
    if (m_samples.size() < 2)
        return 0;
    const auto &[firstAt, firstDone] = m_samples.first();
    const auto &[lastAt, lastDone] = m_samples.last();
    if (lastAt <= firstAt)
        return 0;
    return double(lastDone - firstDone) * 1000.0 / double(lastAt - firstAt);
}

std::optional<qint64> TransferMeter::secondsLeft() const {
    const qint64 left = m_total - done();
    if (left <= 0)
        return 0;
    const double rate = bytesPerSecond();
    if (rate <= 0)
        return std::nullopt;
    return qint64(std::ceil(double(left) / rate));
}
