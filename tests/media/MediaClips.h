#pragma once
// Tiny media files made with the real ffmpeg for the media tests, and a few reads of
// what the tools make of a file. Every call waits for its tool to end.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace MediaClips {

// The tool's standard output, or none when it could not run or did not end with 0.
inline std::optional<QByteArray> tool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // A condition, not a pause: the tool's end; the bound is for a hung tool only.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// ffmpeg making path from sources (lavfi graphs and options before the output).
inline bool make(const QString &path, const QStringList &sources) {
    return tool(QStringLiteral("ffmpeg"),
                QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                            QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} +
                    sources + QStringList{QStringLiteral("file:") + path})
        .has_value();
}

// A test pattern video of w x h for seconds at 25 frames a second, in H.264 (with a
// sine tone when withAudio), into path (the container follows its extension).
inline bool makeVideo(const QString &path, double seconds, bool withAudio = false, int w = 64, int h = 48) {
    const QString length = QString::number(seconds);
    QStringList sources{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(length)};
    if (withAudio)
        sources << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                << QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(length);
    sources << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
            << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (withAudio)
        sources << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac")
                << QStringLiteral("1") << QStringLiteral("-shortest");
    return make(path, sources);
}

// One ffprobe entry of the first stream of a kind ("v:0", "a:0"), e.g. "codec_name".
inline QString streamEntry(const QString &path, const QString &stream, const QString &entry) {
    const auto out = tool(QStringLiteral("ffprobe"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                           stream, QStringLiteral("-show_entries"), QStringLiteral("stream=") + entry,
                           QStringLiteral("-of"), QStringLiteral("csv=p=0"), QStringLiteral("file:") + path});
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

// The kinds of the file's streams in order ("video", "audio").
inline QStringList streamKinds(const QString &path) {
    const auto out = tool(QStringLiteral("ffprobe"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                           QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                           QStringLiteral("csv=p=0"), QStringLiteral("file:") + path});
    return out ? QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// The first frame of a video (at seconds) as 8-bit grey pixels, row by row.
inline QByteArray greyFrame(const QString &path, double seconds = 0) {
    return tool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                 QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"),
                 QStringLiteral("file:") + path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                 QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("gray"), QStringLiteral("-")})
        .value_or(QByteArray());
}

// The mean absolute difference of two grey frames of width w over a rectangle.
inline double meanDifference(const QByteArray &a, const QByteArray &b, int w, int x0, int y0, int x1,
                             int y1) {
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            if (i >= a.size() || i >= b.size())
                return -1;
            sum += qAbs(int(uchar(a[i])) - int(uchar(b[i])));
            ++count;
        }
    }
    return count ? sum / count : -1;
}

} // namespace MediaClips
