#pragma once
// The throughput and the time left of a transfer, from how many bytes had gone out at
// which moments. The rate is taken over the last few seconds only, so a transfer that
// stalls shows a falling rate instead of the average of its better past.

#include <QList>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <utility>

class TransferMeter {
public:
    explicit TransferMeter(std::chrono::milliseconds window = std::chrono::seconds(5));

    // A new transfer of total bytes, at the moment now (milliseconds of any steady clock).
    void start(qint64 total, qint64 now);
    // done bytes had gone out at the moment now; bytes never go back, a smaller figure
    // (a chunk sent again) counts from where it is.
    void add(qint64 done, qint64 now);

    qint64 total() const { return m_total; }
    qint64 done() const { return m_samples.isEmpty() ? 0 : m_samples.last().second; }
    // Bytes a second over the window; 0 until the window holds some time.
    double bytesPerSecond() const;
    // Whole seconds left at the present rate, rounded up; none while there is no rate.
    std::optional<qint64> secondsLeft() const;

private:
    qint64 m_window;
    qint64 m_total = 0;
    // (moment, bytes done), oldest first, trimmed to the window plus one sample before it.
    QList<std::pair<qint64, qint64>> m_samples;
};
