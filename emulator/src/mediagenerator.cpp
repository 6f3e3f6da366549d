/*
 * Builds ffmpeg command lines for synthetic posters and previews and runs them one at a time. Both
 * public methods complete the source with a size, assemble their arguments and hand them to run,
 * which blocks until the program ends and turns a failure into a message. The error pointer must
 * be valid, as it is written without a check.
 */
#include "mediagenerator.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// The first option of a lavfi source follows "=", later ones ":". So "testsrc" becomes
// "testsrc=size=640x360", and "gradients=c0=0x102030" becomes
// "gradients=c0=0x102030:size=640x360".
QString withSize(const QString &source, const char *size) {
    const QString sizeOption = u"size="_s + QString::fromLatin1(size);
    return source.contains(u'=') ? source + u':' + sizeOption : source + u'=' + sizeOption;
}

} // namespace

bool MediaGenerator::run(const QStringList &arguments, QString *error) const {
    QProcess process;
    // Merging lets readAll below pick up what ffmpeg writes to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_ffmpeg,
                  QStringList{u"-nostdin"_s, u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} +
                      arguments);
    if (!process.waitForStarted(10000)) {
        *error = u"cannot start "_s + m_ffmpeg + u": "_s + process.errorString();
        return false;
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        process.waitForFinished();
        *error = m_ffmpeg + u" did not finish in time"_s;
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = m_ffmpeg + u" failed: "_s + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool MediaGenerator::poster(const QString &source, int hue, const QStringList &outputs,
                            QString *error) const {
    if (outputs.size() != 3) {
        *error = u"a poster needs three outputs"_s;
        return false;
    }
    const QString graph = u"[0:v]hue=h=%1,split=3[large][medium][small];"
                          "[medium]scale=320:180[mediumScaled];[small]scale=56:32[smallScaled]"_s.arg(hue);
    QStringList arguments{u"-f"_s, u"lavfi"_s, u"-i"_s, withSize(source, "640x360"), u"-filter_complex"_s,
                          graph};
    // The order fixes which file gets which size: outputs[0] is 640x360, outputs[1] 320x180 and
    // outputs[2] 56x32.
    const QStringList labels{u"[large]"_s, u"[mediumScaled]"_s, u"[smallScaled]"_s};
    for (int i = 0; i < 3; ++i)
        arguments << u"-map"_s << labels[i] << u"-frames:v"_s << u"1"_s << u"-c:v"_s << u"libwebp"_s
                  << u"-quality"_s << u"75"_s << outputs[i];
    return run(arguments, error);
}

bool MediaGenerator::preview(const QString &source, int hue, const QString &output, QString *error) const {
    // The rate can be appended with ":" because withSize always leaves at least one option behind
    // the "=".
    return run({u"-f"_s,        u"lavfi"_s,
                u"-i"_s,        withSize(source, "320x180") + u":rate=25"_s,
                u"-vf"_s,       u"hue=h=%1,format=yuv420p"_s.arg(hue),
                u"-t"_s,        u"2.5"_s,
                u"-c:v"_s,      u"libvpx-vp9"_s,
                u"-b:v"_s,      u"150k"_s,
                u"-deadline"_s, u"realtime"_s,
                u"-cpu-used"_s, u"8"_s,
                u"-row-mt"_s,   u"1"_s,
                u"-g"_s,        u"50"_s,
                u"-an"_s,       output},
               error);
}
