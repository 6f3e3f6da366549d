#pragma once
// Reading ffmpeg's report on its standard error: the time stamps of its progress lines
// become a percentage of the source's duration.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace FFmpegProgress {

// "HH:MM:SS.ff" as seconds (the seconds keep their fraction); none when it is not that.
std::optional<double> parseTime(QStringView text);

// The duration probe's output, trimmed, as seconds; none when it is not a number.
std::optional<double> parseDuration(const QString &probeOutput);

// The percentage (0 to 100) the first "time=" stamp of a line gives of duration; none for
// a line without one, or while the duration is unknown, not a number or not above 0.
std::optional<double> handleFFmpegOutput(QStringView line, std::optional<double> duration);

// Cuts a stream into lines. ffmpeg ends its progress lines with a carriage return and its
// other lines with a line feed, and a read may end in the middle of either.
class LineSplitter {
public:
    // The lines completed by these bytes, without their ends.
    QList<QByteArray> feed(const QByteArray &bytes);
    // What is left after the stream's end, as a last line (empty when nothing is).
    QByteArray finish();

private:
    QByteArray m_pending;
    // The stream cut after a "\r": a "\n" right after it ends no second line.
    bool m_afterCarriageReturn = false;
};

} // namespace FFmpegProgress
