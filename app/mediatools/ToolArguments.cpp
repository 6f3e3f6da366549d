/*
 * Each function returns a fixed ffprobe or ffmpeg argument list with the given paths put in;
 * nothing is checked or started here. A path is a list element of its own, so spaces in it need no
 * quoting.
 */
#include "ToolArguments.h"

using namespace Qt::StringLiterals;

namespace ToolArguments {

QStringList version() {
    return {u"-hide_banner"_s, u"-version"_s};
}

QStringList metadata(const QString &source) {
    return {u"-hide_banner"_s,  u"-v"_s,   u"error"_s, u"-show_format"_s, u"-show_streams"_s,
            u"-print_format"_s, u"json"_s, source};
}

QStringList streamKinds(const QString &source) {
    return {
        u"-hide_banner"_s, u"-v"_s,   u"error"_s, u"-show_entries"_s, u"stream=codec_type:format=duration"_s,
        u"-of"_s,          u"json"_s, source};
}

// noprint_wrappers drops the section lines and nokey the "duration=" in front, which leaves a bare
// number such as 12.500000.
QStringList durationOf(const QString &source) {
    return {u"-hide_banner"_s,
            source,
            u"-v"_s,
            u"error"_s,
            u"-show_entries"_s,
            u"format=duration"_s,
            u"-of"_s,
            u"default=noprint_wrappers=1:nokey=1"_s};
}

QStringList duration(const QString &source) {
    return {u"-hide_banner"_s,
            u"-v"_s,
            u"error"_s,
            u"-show_entries"_s,
            u"format=duration"_s,
            u"-of"_s,
            u"default=noprint_wrappers=1:nokey=1"_s,
            source};
}

// -count_frames decodes the whole stream to fill nb_read_frames, so the time taken grows with the
// file's length.
QStringList frameCount(const QString &file) {
    return {u"-v"_s,
            u"error"_s,
            u"-count_frames"_s,
            u"-select_streams"_s,
            u"v:0"_s,
            u"-show_entries"_s,
            u"stream=nb_read_frames"_s,
            u"-of"_s,
            u"csv=p=0"_s,
            file};
}

// A height of -1 keeps the proportions. format=rgba provides the alpha channel that aa=0.4 then
// lowers. On the 1280 wide video the logo's left edge lies at 1280 - 512 - 384 = 384.
QStringList preview(const QString &source, const QString &watermark, const QString &output) {
    return {u"-i"_s,
            source,
            u"-i"_s,
            watermark,
            u"-c:v"_s,
            u"libvpx-vp9"_s,
            u"-filter_complex"_s,
            u"[1:v]scale=512:-1,format=rgba,colorchannelmixer=aa=0.4[logo];[0:v]scale=1280:-1[v];"
            u"[v][logo]overlay=W-w-384:320"_s,
            u"-b:v"_s,
            u"2500k"_s,
            u"-maxrate"_s,
            u"4000k"_s,
            u"-crf"_s,
            u"32"_s,
            u"-deadline"_s,
            u"realtime"_s,
            u"-cpu-used"_s,
            u"8"_s,
            u"-row-mt"_s,
            u"1"_s,
            u"-tile-columns"_s,
            u"6"_s,
            u"-auto-alt-ref"_s,
            u"1"_s,
            output};
}

// -ss stands before -i, so ffmpeg seeks in the input instead of decoding and dropping the first
// second.
QStringList poster(const QString &source, const QString &output) {
    return {u"-ss"_s,      u"1"_s,       u"-i"_s,  source,
            u"-c:v"_s,     u"libwebp"_s, u"-vf"_s, u"thumbnail=75,scale=-1:1080"_s,
            u"-vframes"_s, u"1"_s,       output};
}

} // namespace ToolArguments
