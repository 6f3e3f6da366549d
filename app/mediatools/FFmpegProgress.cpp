/*
 * Turns ffmpeg's printed output into numbers. Raw bytes pass through LineSplitter, which keeps an
 * unfinished line between calls; a whole line can then go to handleFFmpegOutput, which finds the
 * time stamp, converts it with parseTime and sets it against the duration that parseDuration reads
 * from the probe's text. LineSplitter alone holds state, so each stream needs its own.
 */
#include "FFmpegProgress.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace FFmpegProgress {

std::optional<double> parseTime(QStringView text) {
    const auto parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    bool okHours = false;
    bool okMinutes = false;
    bool okSeconds = false;
    const double hours = parts[0].toDouble(&okHours);
    const double minutes = parts[1].toDouble(&okMinutes);
    const double seconds = parts[2].toDouble(&okSeconds);
    if (!okHours || !okMinutes || !okSeconds)
        return std::nullopt;
    // "00:01:30.50" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5. Minutes or seconds above 59 are not
    // refused.
    return hours * 3600 + minutes * 60 + seconds;
}

std::optional<double> parseDuration(const QString &probeOutput) {
    bool ok = false;
    const double seconds = probeOutput.trimmed().toDouble(&ok);
    if (!ok || std::isnan(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<double> handleFFmpegOutput(QStringView line, std::optional<double> duration) {
    static const QRegularExpression stamp(QStringLiteral("time=(\\d+:\\d+:\\d+\\.\\d+)"));
    const auto match = stamp.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const auto elapsed = parseTime(match.capturedView(1));
    if (!elapsed || !duration || std::isnan(*duration) || *duration <= 0)
        return std::nullopt;
    // 45 s of a 90 s source gives 50; a stamp past the duration stays at 100.
    return std::clamp(*elapsed / *duration * 100.0, 0.0, 100.0);
}

QList<QByteArray> LineSplitter::feed(const QByteArray &bytes) {
    QList<QByteArray> lines;
    for (const char c : bytes) {
        // In "\r\n" the "\r" has already completed the line, so the "\n" is dropped, even when it
        // arrives with the next call; otherwise an extra empty line would appear.
        if (c == '\n' && m_afterCarriageReturn) {
            m_afterCarriageReturn = false;
            continue;
        }
        m_afterCarriageReturn = c == '\r';
        if (c == '\r' || c == '\n') {
            lines.append(m_pending);
            m_pending.clear();
        } else {
            m_pending.append(c);
        }
    }
    return lines;
}

QByteArray LineSplitter::finish() {
    m_afterCarriageReturn = false;
    return std::exchange(m_pending, {});
}

} // namespace FFmpegProgress
