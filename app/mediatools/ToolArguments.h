#pragma once
// The argument lists the runner starts the tools with, each exactly as the tool gets it.
// Paths come as CustomFFmpegCli::toolPath gives them ("file:" + the absolute path).

#include <QString>
#include <QStringList>

namespace ToolArguments {

// ffmpeg: its version banner.
QStringList version();
// ffprobe: the container and streams as JSON.
QStringList metadata(const QString &source);
// ffprobe: the kinds of the streams and the container's duration, as JSON (the check of a
// chosen file before anything is sent).
QStringList streamKinds(const QString &source);
// ffprobe: the duration in seconds on a line of its own; the path second, as the
// duration probe of a chosen file asks it.
QStringList durationOf(const QString &source);
// The same with the path last, as the conversions' own probe asks it.
QStringList duration(const QString &source);
// ffprobe: how many frames of the first video stream decode.
QStringList frameCount(const QString &file);
// ffmpeg: the preview, VP9 1280 wide with the watermark 512 wide and 40 % opaque, its
// right edge 384 from the video's right edge, its top 320 from the top.
QStringList preview(const QString &source, const QString &watermark, const QString &output);
// ffmpeg: the poster, the most representative of the first 75 frames after one second,
// 1080 high, as WebP.
QStringList poster(const QString &source, const QString &output);

} // namespace ToolArguments
