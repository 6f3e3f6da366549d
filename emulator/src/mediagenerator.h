#pragma once

#include <QString>
#include <QStringList>

// Makes the demo media with ffmpeg from its built-in test sources: WebP posters and short VP9
// previews. ffmpeg is started with an argument list, never through a shell.
class MediaGenerator {
public:
    explicit MediaGenerator(const QString &ffmpeg)
        : m_ffmpeg(ffmpeg) {}

    // source is a lavfi source with its options but without a size, e.g. "gradients=c0=0x102030".
    // Writes one frame at 640x360, 320x180 and 56x32.
    bool poster(const QString &source, int hue, const QStringList &outputs, QString *error) const;
    // 2.5 s of 320x180 VP9 in WebM at a low bit rate.
    bool preview(const QString &source, int hue, const QString &output, QString *error) const;

private:
    bool run(const QStringList &arguments, QString *error) const;

    QString m_ffmpeg;
};
