// The media tool runner with the real ffmpeg and ffprobe on tiny generated clips: the
// tool check, the duration, both conversions and what they make, progress, cancel,
// missing tools, odd file names and the working files. Stand-in tools (small scripts
// first on PATH) play what the real ones never do: another banner, a failure, a tool
// that ignores the request to end.

#include "MediaClips.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "mediatools/FFmpegProgress.h"
#include "mediatools/MetadataReport.h"
#include "mediatools/WorkingFolder.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;
using Kind = MediaToolError::Kind;

namespace {

// Generous: a conversion of the long clip on a busy machine.
constexpr int kToolMs = 120000;

// Takes both arguments by value, so they live in the coroutine's own frame. The shared pointer
// gives a late result a place to go even after the caller has stopped waiting; a reference would
// then point at a dead variable.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}

// Runs the operation to its end; none when it did not end in time.
template <typename T> std::optional<T> finish(QCoro::Task<T> task) {
    // The outer optional means "not ended yet". A run that failed still fills it, with a Result
    // that holds an error.
    auto out = std::make_shared<std::optional<T>>();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so the result is collected through out.
    keep(std::move(task), out);
    waitUntil([&] { return out->has_value(); }, kToolMs);
    return *out;
}

// The statuses a runner publishes, in order.
struct Statuses {
    // The lambda holds this object's address and the connection lasts as long as the runner. The
    // recorder must therefore stay where it is, neither copied nor moved, while the runner can
    // still publish.
    explicit Statuses(CustomFFmpegCli &runner) {
        QObject::connect(&runner, &CustomFFmpegCli::progress, &runner,
                         [this](const FFMPEGStatus &status) { seen.append(status); });
    }
    // An empty list gives false, which also keeps last() from being called on it.
    bool endedWith(FFMPEGProgressStatus status) const {
        return !seen.isEmpty() && seen.last().status == status;
    }
    // Looks at started statuses alone, so the 100 of a completed run does not count as progress.
    // The comparison is strict: asking for 0 passes over the opening status and waits for real
    // progress.
    bool hasPercentAbove(double percent) const {
        for (const FFMPEGStatus &s : seen) {
            if (s.status == FFMPEGProgressStatus::started && s.percent && *s.percent > percent)
                return true;
        }
        return false;
    }
    // Grows over all runs of the runner. A test that checks one run therefore makes its recorder
    // right before that run.
    QList<FFMPEGStatus> seen;
};

// One whole run: started at 0, percentages that only grow within 0..100, then one end.
void checkRunStatuses(const QList<FFMPEGStatus> &seen, FFMPEGProgressStatus end) {
    // A start and an end are the least a run gives, and the checks below index on that. A failure
    // here leaves just this helper; the calling slot goes on.
    QVERIFY(seen.size() >= 2);
    QCOMPARE(seen.first(), (FFMPEGStatus{FFMPEGProgressStatus::started, 0.0}));
    double last = 0;
    // Covers what lies between the first and the last status. With exactly two statuses, as after
    // a run that failed before any progress, the loop has no turn.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i) {
        QCOMPARE(seen[i].status, FFMPEGProgressStatus::started);
        QVERIFY(seen[i].percent.has_value());
        // Repeating a percentage is allowed, falling back is not: 10, 10, 25 passes, 25, 10 fails.
        QVERIFY2(*seen[i].percent >= last && *seen[i].percent <= 100,
                 qPrintable(QString::number(*seen[i].percent)));
        last = *seen[i].percent;
    }
    QCOMPARE(seen.last().status, end);
    // Just a completed run must end at 100; after an error the last percentage is left open.
    if (end == FFMPEGProgressStatus::complete)
        QCOMPARE(seen.last().percent, std::optional<double>(100.0));
}

// What went wrong, for a failure message (the description of a QVERIFY2 is always made).
template <typename T> QString failureOf(const Result<T, MediaToolError> &result) {
    return result.hasValue() ? QString() : result.error().text() + u" | "_s + result.error().detail;
}

// Signal 0 delivers nothing and just asks whether the process exists. ESRCH alone means gone;
// another error, such as a lack of permission, means it is still there. An ended child that was
// not yet waited for still exists, so true also means it was reaped. Ids of 0 and below are kept
// out because kill reads them as process groups.
bool processGone(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// PATH for one test, given back at its end.
class PathGuard {
public:
    // The environment belongs to the whole process, so the guard has to live as long as runners of
    // the test may look for tools. The old value is taken in the initialiser, before the body
    // replaces it.
    explicit PathGuard(const QString &path)
        : m_saved(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(path));
    }
    // Runs on an early return from a failed QVERIFY too, so a failing test does not leave later
    // ones without their tools.
    ~PathGuard() { qputenv("PATH", m_saved); }

private:
    // Kept as raw bytes, so the value goes back without passing through a text encoding.
    QByteArray m_saved;
};

// An executable script named name in folder.
bool writeScript(const QString &folder, const QString &name, const QByteArray &body) {
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it: the system can refuse to execute a file that is still open for
    // writing.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Searches the PATH of the moment and gives an empty string when nothing is found. Tests that link
// to a real tool therefore call this before their PathGuard replaces PATH.
QString realTool(const char *name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// The slots share the clips made once in initTestCase and read them without changing them. Each
// slot makes its own runner, since a runner keeps the paths, duration and status of its last run.
class FFmpegRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before the other slots and skips them when it fails, so they can rely on the
    // tools and clips being there.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        QVERIFY2(!realTool("ffmpeg").isEmpty() && !realTool("ffprobe").isEmpty(),
                 "ffmpeg and ffprobe are needed");
        const QDir root(m_root.path());
        QVERIFY(root.mkpath(u"tmp"_s) && root.mkpath(u"clips"_s));
        // The per-user temporary folder of this run, so the working folder is the test's.
        qputenv("TMPDIR", QFile::encodeName(root.filePath(u"tmp"_s)));
        // Set before the first clip() call below, which builds its path from it.
        m_clips = root.filePath(u"clips"_s);
        // The tests compare messages word for word, so the language is fixed instead of following
        // the machine.
        S::load(u"en"_s);

        QVERIFY(MediaClips::makeVideo(clip(u"clip.mp4"_s), 2, true));
        QVERIFY(MediaClips::makeVideo(clip(u"silent.mkv"_s), 2, false));
        QVERIFY(MediaClips::makeVideo(clip(u"short.mp4"_s), 0.5, false));
        // Long enough to be cancelled half way on any machine.
        QVERIFY(MediaClips::makeVideo(clip(u"long.mp4"_s), 120, false));
        // One flat colour without motion encodes almost without loss of detail, so what differs
        // between two conversions of it comes from the watermark and not from the encoder.
        QVERIFY(
            MediaClips::make(clip(u"flat.mp4"_s), {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                   u"color=c=0x203040:size=64x48:rate=25:duration=2"_s,
                                                   u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s}));
        // The copies have the content of clip.mp4, so a test that fails on one of them fails
        // because of its name.
        QVERIFY(QFile::copy(clip(u"clip.mp4"_s), clip(u"-starts with a dash.mp4"_s)));
        // QFile::copy does not make missing folders.
        QVERIFY(QDir(m_clips).mkpath(u"a 'quoted\" папка"_s));
        QVERIFY(QFile::copy(clip(u"clip.mp4"_s), clip(u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s)));
        // The content is a good clip, so a refusal can come from the name alone.
        QVERIFY(QFile::copy(clip(u"clip.mp4"_s), clip(u"no_extension"_s)));
        QFile broken(clip(u"broken.mp4"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // One repeated byte has no container header, so the tools find no format in it. The file
        // is flushed and closed when the QFile goes out of scope.
        broken.write(QByteArray(4096, '\x5a'));
    }

    void statusIsReadyBeforeAnyRun() {
        CustomFFmpegCli runner;
        // A default-made status and a fresh runner's status have to agree: both are ready.
        QCOMPARE(runner.status(), FFMPEGStatus{});
        QCOMPARE(runner.status().status, FFMPEGProgressStatus::ready);
        QVERIFY(runner.filepath().isEmpty() && runner.imgPreview().isEmpty() && runner.time().isEmpty());
        QCOMPARE(runner.workingFolder(), WorkingFolder::path());
    }

    void versionCheck() {
        CustomFFmpegCli runner;
        const auto version = finish(runner.checkInstallFFMPEG());
        QVERIFY(version && version->hasValue());
        const QString text = version->value();
        QVERIFY2(text.startsWith(u"ffmpeg version "_s), qPrintable(text));
        // Holds when the text is already lower case, whatever the installed build prints.
        QCOMPARE(text, text.toLower());
        QVERIFY(!text.contains(u"copyright"_s));
    }

    // What another build of the tool may print, and a tool that fails.
    void versionBanners_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("exitCode");
        // The cut falls right before the word, so the blank in front of it stays at the end of the
        // expected text.
        QTest::newRow("cut before Copyright")
            << QByteArray("echo 'FFmpeg Version N-1 Copyright (c) 2000 x'\n") << u"ffmpeg version n-1 "_s
            << 0;
        QTest::newRow("cut at the first copyright")
            << QByteArray("echo 'v1 COPYRIGHT a copyright b'\n") << u"v1 "_s << 0;
        // Without the word nothing is cut, and the line ends stay, the last one included.
        QTest::newRow("no copyright: all of it")
            << QByteArray("printf 'Build X\\nLine 2\\n'\n") << u"build x\nline 2\n"_s << 0;
        // A failing tool's output is not used, even though it looks like a version line.
        QTest::newRow("the tool fails") << QByteArray("echo 'ffmpeg version 9'\nexit 3\n") << QString() << 3;
    }
    void versionBanners() {
        QFETCH(QByteArray, script);
        QFETCH(QString, version);
        QFETCH(int, exitCode);
        QTemporaryDir standIns;
        QVERIFY(writeScript(standIns.path(), u"ffmpeg"_s, script));
        const PathGuard path(standIns.path());
        CustomFFmpegCli runner;
        const auto result = finish(runner.checkInstallFFMPEG());
        QVERIFY(result);
        if (exitCode == 0) {
            QVERIFY(result->hasValue());
            QCOMPARE(result->value(), version);
        } else {
            QVERIFY(!result->hasValue());
            QCOMPARE(result->error().kind, Kind::ExitCode);
            QCOMPARE(result->error().exitCode, exitCode);
            // The message is written out with 3, the code of the single failing row; a new failing
            // row with another code needs its own text.
            QCOMPARE(result->error().text(), u"ffmpeg stopped with exit code 3"_s);
        }
    }

    void durationProbe_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("mp4") << u"clip.mp4"_s << std::optional<double>(2.0);
        QTest::newRow("mkv") << u"silent.mkv"_s << std::optional<double>(2.0);
        QTest::newRow("dash") << u"-starts with a dash.mp4"_s << std::optional<double>(2.0);
        QTest::newRow("quotes, Cyrillic")
            << u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s << std::optional<double>(2.0);
        // The tool prints nothing on its standard output: no duration, and no failure.
        QTest::newRow("corrupt") << u"broken.mp4"_s << std::optional<double>();
    }
    void durationProbe() {
        QFETCH(QString, file);
        QFETCH(std::optional<double>, seconds);
        CustomFFmpegCli runner;
        // The value is the probe's text as printed, line end included, and time() keeps the same
        // text. parseDuration makes the number: "2.000000\n" gives 2.
        const auto probed = finish(runner.getTimeVideo(given(file)));
        QVERIFY(probed && probed->hasValue());
        QCOMPARE(probed->value(), runner.time());
        QCOMPARE(FFmpegProgress::parseDuration(runner.time()), seconds);
        if (seconds)
            QVERIFY2(runner.time().endsWith(u'\n'), qPrintable(runner.time()));
        else
            QVERIFY(runner.time().isEmpty());
    }

    void previewConversion_data() {
        // The expected stream kinds double as the check that sound is neither lost nor invented.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("streams");
        // The container's default audio codec is used for the source's sound.
        QTest::newRow("video with audio") << u"clip.mp4"_s << QStringList{u"video"_s, u"audio"_s};
        QTest::newRow("video without audio") << u"silent.mkv"_s << QStringList{u"video"_s};
        QTest::newRow("name starting with a dash")
            << u"-starts with a dash.mp4"_s << QStringList{u"video"_s, u"audio"_s};
        QTest::newRow("blanks, quotes, Cyrillic")
            << u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s << QStringList{u"video"_s, u"audio"_s};
    }
    void previewConversion() {
        QFETCH(QString, file);
        QFETCH(QStringList, streams);
        CustomFFmpegCli runner;
        // Connected before the run starts, or the opening status could be missed.
        Statuses statuses(runner);
        const auto converted = finish(runner.runConvertVideo(given(file)));
        QVERIFY(converted);
        QVERIFY2(converted->hasValue(), qPrintable(failureOf(*converted)));
        const QString preview = converted->value();
        QCOMPARE(preview, runner.filepath());
        // The source is kept as it was given; a relative name is not turned into an absolute one.
        QCOMPARE(runner.selectFile(), given(file));
        // absolutePath ends without a slash, while the working folder's path carries one.
        QCOMPARE(QFileInfo(preview).absolutePath() + u'/', runner.workingFolder());
        // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with
        // 8, 9, a or b. Lower case and no braces.
        static const QRegularExpression uuidName(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.mp4$"_s);
        QVERIFY2(uuidName.match(QFileInfo(preview).fileName()).hasMatch(), qPrintable(preview));
        // The name ends in .mp4, but the video inside is VP9. The 64x48 source is scaled by 20,
        // which gives the 1280x960 checked next.
        QCOMPARE(MediaClips::streamEntry(preview, u"v:0"_s, u"codec_name"_s), u"vp9"_s);
        // 1280 wide, the aspect kept.
        QCOMPARE(MediaClips::streamEntry(preview, u"v:0"_s, u"width,height"_s), u"1280,960"_s);
        QCOMPARE(MediaClips::streamKinds(preview), streams);
        QCOMPARE(FFmpegProgress::parseDuration(runner.time()), std::optional<double>(2.0));
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::complete);
        QCOMPARE(runner.status(), statuses.seen.last());
        runner.clear();
        QVERIFY(!QFile::exists(preview));
    }

    // The watermark lies where the filter puts it, 40 % opaque: against the same frame
    // converted without it, the pixels differ there and nowhere else.
    void watermarkShows() {
        CustomFFmpegCli runner;
        const auto converted = finish(runner.runConvertVideo(clip(u"flat.mp4"_s)));
        QVERIFY(converted && converted->hasValue());
        const QString plain = QDir(m_root.path()).filePath(u"plain.mp4"_s);
        // These settings have to give the picture the runner would give without its logo. If the
        // two drift apart, the areas outside the logo start to differ and the limits below fail.
        QVERIFY(
            MediaClips::make(plain, {u"-i"_s, u"file:"_s + clip(u"flat.mp4"_s), u"-c:v"_s, u"libvpx-vp9"_s,
                                     u"-vf"_s, u"scale=1280:-1"_s, u"-b:v"_s, u"2500k"_s, u"-crf"_s, u"32"_s,
                                     u"-deadline"_s, u"realtime"_s, u"-cpu-used"_s, u"8"_s}));
        // Both frames are taken one second into the two-second clip, so they show the same moment.
        const QByteArray marked = MediaClips::greyFrame(converted->value(), 1);
        const QByteArray unmarked = MediaClips::greyFrame(plain, 1);
        // One byte a pixel, 1228800 in all. meanDifference finds a pixel by row * 1280 + column,
        // so another frame size would make it compare the wrong places.
        QCOMPARE(marked.size(), 1280 * 960);
        QCOMPARE(unmarked.size(), 1280 * 960);

        const QImage logo(QString::fromLatin1(CustomFFmpegCli::kWatermarkResource));
        QVERIFY(!logo.isNull());
        // The height follows from scaling the image to 512 wide, rounded down: an image of
        // 1024x256 would become 128 high.
        const int logoHeight = logo.height() * 512 / logo.width();
        // 1280 - 512 - 384 = 384, so the logo has the same space on both sides and covers columns
        // 384 to 895.
        const int left = 1280 - 512 - 384;
        const int top = 320;
        const double inside =
            MediaClips::meanDifference(marked, unmarked, 1280, left, top, left + 512, top + logoHeight);
        // The gap of 8 pixels keeps out the logo's edge, which lossy coding smears into its
        // neighbourhood. This area is rows 0 to 311 over the full width.
        const double above = MediaClips::meanDifference(marked, unmarked, 1280, 0, 0, 1280, top - 8);
        const double right =
            MediaClips::meanDifference(marked, unmarked, 1280, left + 512 + 8, top, 1280, top + logoHeight);
        const double below =
            MediaClips::meanDifference(marked, unmarked, 1280, 0, top + logoHeight + 8, 1280, 960);
        // The mean is on a scale of 0 to 255. An area that could not be measured gives -1 and
        // fails here as well.
        QVERIFY2(inside > 8, qPrintable(QString::number(inside)));
        // The lower bound matters: meanDifference gives -1 for an empty area or one that leaves
        // the frame, and that would pass a plain "less than 2".
        for (const double outside : {above, right, below})
            QVERIFY2(outside >= 0 && outside < 2, qPrintable(QString::number(outside)));
    }

    void watermarkCopyIsTheShippedImage() {
        CustomFFmpegCli runner;
        // The copy goes into the working folder, and no conversion has run here that would have
        // made it.
        QVERIFY(runner.createPath(runner.workingFolder()).hasValue());
        const auto copied = runner.copyAssetToTemp();
        QVERIFY(copied.hasValue());
        QCOMPARE(QFileInfo(copied.value()).absolutePath() + u'/', runner.workingFolder());
        QFile copy(copied.value());
        QFile shipped(QString::fromLatin1(CustomFFmpegCli::kWatermarkResource));
        QVERIFY(copy.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), shipped.readAll());
    }

    void poster_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << u"clip.mp4"_s;
        QTest::newRow("name starting with a dash") << u"-starts with a dash.mp4"_s;
        QTest::newRow("blanks, quotes, Cyrillic") << u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s;
    }
    void poster() {
        QFETCH(QString, file);
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        const auto cut = finish(runner.runGetImageFromVideo(given(file)));
        QVERIFY(cut && cut->hasValue());
        QCOMPARE(cut->value(), runner.imgPreview());
        QVERIFY(runner.imgPreview().endsWith(u".webp"_s));
        // The 64x48 source at a height of 1080 is 1080 * 64 / 48 = 1440 wide.
        QCOMPARE(MediaClips::streamEntry(cut->value(), u"v:0"_s, u"codec_name"_s), u"webp"_s);
        // 1080 high, the aspect kept.
        QCOMPARE(MediaClips::streamEntry(cut->value(), u"v:0"_s, u"width,height"_s), u"1440,1080"_s);
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::complete);
    }

    // Seeking a second into a half-second clip leaves ffmpeg nothing to encode; it ends
    // with 0 and an empty file, which is no poster.
    void posterOfAClipShorterThanTheSeek() {
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        const auto cut = finish(runner.runGetImageFromVideo(clip(u"short.mp4"_s)));
        QVERIFY(cut && !cut->hasValue());
        QCOMPARE(cut->error().kind, Kind::NoOutput);
        QCOMPARE(cut->error().text(), u"ffmpeg finished without making the file"_s);
        // The empty file has to be removed as well, or a later look at the path would take it for
        // a poster.
        QVERIFY(!QFile::exists(runner.imgPreview()));
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::error);
    }

    void corruptSource() {
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        const auto converted = finish(runner.runConvertVideo(clip(u"broken.mp4"_s)));
        QVERIFY(converted && !converted->hasValue());
        // The probe accepts this file with an empty answer, so the run reaches ffmpeg and the
        // failure is ffmpeg's exit code.
        QCOMPARE(converted->error().kind, Kind::ExitCode);
        QVERIFY(converted->error().exitCode != 0);
        // Makes the next check mean something: an output path was chosen, and no file is left
        // there.
        QVERIFY(!runner.filepath().isEmpty());
        QVERIFY(!QFile::exists(runner.filepath()));
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::error);
        // The probe printed nothing: the progress stayed at 0 until the end.
        QCOMPARE(statuses.seen.size(), 2);
    }

    // A name without an extension is refused before any tool starts: with no tool to
    // be found, the refusal is still the name's, and error is the only status.
    void nameWithoutExtension_data() {
        QTest::addColumn<bool>("poster");
        QTest::newRow("preview") << false;
        QTest::newRow("poster") << true;
    }
    void nameWithoutExtension() {
        QFETCH(bool, poster);
        QTemporaryDir empty;
        const PathGuard path(empty.path());
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        const auto result = finish(poster ? runner.runGetImageFromVideo(clip(u"no_extension"_s))
                                          : runner.runConvertVideo(clip(u"no_extension"_s)));
        QVERIFY(result && !result->hasValue());
        QCOMPARE(result->error().kind, Kind::NoExtension);
        QCOMPARE(result->error().text(), u"The file name has no extension: no_extension"_s);
        // The refusal comes before the run counts as started, so there is one status and
        // checkRunStatuses, which wants at least two, does not fit.
        QCOMPARE(statuses.seen,
                 (QList<FFMPEGStatus>{FFMPEGStatus{FFMPEGProgressStatus::error, std::nullopt}}));
        QVERIFY(!QFile::exists(poster ? runner.imgPreview() : runner.filepath()));
    }

    void cancelMidConversion() {
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        // finish() would block until the end. Here the test has to act while the run is under way,
        // so it keeps the result's place and waits in steps.
        auto result = std::make_shared<std::optional<Result<QString, MediaToolError>>>();
        keep(runner.runConvertVideo(clip(u"long.mp4"_s)), result);
        // A percentage above 0 shows that the probe is over and ffmpeg itself is converting, so
        // the process and the partial file below are ffmpeg's.
        QVERIFY(waitUntil([&] { return statuses.hasPercentAbove(0); }, kToolMs));
        // Read while the tool runs, for the checks after its end.
        const qint64 pid = runner.processId();
        const QString output = runner.filepath();
        QVERIFY(pid > 0);
        QVERIFY(QFile::exists(output));
        runner.cancel();
        QVERIFY(waitUntil([&] { return result->has_value(); }, kToolMs));
        QVERIFY(!(*result)->hasValue());
        QCOMPARE((*result)->error().kind, Kind::Cancelled);
        QCOMPARE((*result)->error().text(), u"The conversion was cancelled"_s);
        // Checked without waiting: by the time the result arrives, the process must be gone and
        // the partial file removed.
        QVERIFY(processGone(pid));
        QVERIFY(!runner.isRunning());
        QVERIFY(!QFile::exists(output));
        QVERIFY(statuses.endedWith(FFMPEGProgressStatus::error));
        // Nothing after the end.
        const qsizetype count = statuses.seen.size();
        TestSupport::expectQuiet(300);
        QCOMPARE(statuses.seen.size(), count);
    }

    // A tool that does not end when asked is killed after the grace period.
    void cancelKillsAToolThatIgnoresTheRequest() {
        QTemporaryDir standIns;
        // The real ffprobe is needed because a conversion asks for the duration first; without it
        // no percentage could be worked out. Linked before PATH is replaced, while realTool can
        // still find it.
        QVERIFY(QFile::link(realTool("ffprobe"), QDir(standIns.path()).filePath(u"ffprobe"_s)));
        // The script ignores the request to end, walks its arguments to get the last one, the
        // output, and strips "file:" from it to write a partial file. Then it reports the same
        // progress on standard error without end, so nothing but a kill stops it.
        QVERIFY(
            writeScript(standIns.path(), u"ffmpeg"_s,
                        "trap '' TERM\n"
                        "for last; do :; done\n"
                        "echo partial > \"${last#file:}\"\n"
                        "while :; do echo 'frame=1 time=00:00:01.00 bitrate=N/A' >&2; sleep 0.2; done\n"));
        const PathGuard path(standIns.path());
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        auto result = std::make_shared<std::optional<Result<QString, MediaToolError>>>();
        keep(runner.runConvertVideo(clip(u"clip.mp4"_s)), result);
        // The script stays at 1 of 2 seconds, which is 50 percent. The comparison is strict, so
        // the threshold has to lie below 50.
        QVERIFY(waitUntil([&] { return statuses.hasPercentAbove(49); }, kToolMs));
        const qint64 pid = runner.processId();
        QVERIFY(QFile::exists(runner.filepath()));
        runner.cancel();
        // The grace period is added to the bound because the kill does not come before it is over.
        QVERIFY(waitUntil([&] { return result->has_value(); }, CustomFFmpegCli::kTerminateGraceMs + kToolMs));
        QCOMPARE((*result)->error().kind, Kind::Cancelled);
        QVERIFY(processGone(pid));
        QVERIFY(!QFile::exists(runner.filepath()));
    }

    // The job that owned the runner ended: its tool goes, and so does the partial output.
    void droppingTheRunnerEndsItsTool() {
        // Held by pointer so the test can destroy the runner in the middle of a run.
        auto runner = std::make_unique<CustomFFmpegCli>();
        Statuses statuses(*runner);
        // Nobody reads this result; the coroutine's own copy of the pointer keeps its place alive.
        keep(runner->runConvertVideo(clip(u"long.mp4"_s)),
             std::make_shared<std::optional<Result<QString, MediaToolError>>>());
        QVERIFY(waitUntil([&] { return statuses.hasPercentAbove(0); }, kToolMs));
        // The id and the path are copied out, since the runner that knows them is gone after the
        // reset.
        const qint64 pid = runner->processId();
        const QString output = runner->filepath();
        QVERIFY(QFile::exists(output));
        runner.reset();
        // With the runner gone nothing announces the end, so the test watches the process and the
        // file themselves.
        QVERIFY(waitUntil([&] { return processGone(pid) && !QFile::exists(output); }, kToolMs));
    }

    void missingTools() {
        QTemporaryDir empty;
        const PathGuard path(empty.path());
        CustomFFmpegCli runner;
        const auto version = finish(runner.checkInstallFFMPEG());
        QVERIFY(version && !version->hasValue());
        QCOMPARE(version->error().kind, Kind::ToolMissing);
        QCOMPARE(version->error().subject, u"ffmpeg"_s);
        QCOMPARE(version->error().text(),
                 u"ffmpeg was not found. Install FFmpeg (https://ffmpeg.org/download.html) "
                 u"and add the folder that holds it to PATH, then try again."_s);
        // The error makes its text when asked, not when it arises: the same error object now
        // answers in Russian.
        S::load(u"ru"_s);
        const QString russian = version->error().text();
        // English is back before the next check, which could leave the slot and hand the wrong
        // language to later tests.
        S::load(u"en"_s);
        QVERIFY2(russian.startsWith(u"ffmpeg не найден. Установите FFmpeg"_s), qPrintable(russian));

        // The metadata report is plain text without a Result, so a missing tool shows up inside
        // the report itself.
        const QString report = QCoro::waitFor(runner.getMetaData(clip(u"clip.mp4"_s)));
        QVERIFY2(report.startsWith(MetadataReport::kReadFailed + u"ffprobe was not found."_s),
                 qPrintable(report));

        const auto probed = finish(runner.getTimeVideo(clip(u"clip.mp4"_s)));
        QVERIFY(probed && !probed->hasValue());
        QCOMPARE(probed->error().subject, u"ffprobe"_s);

        // Made just now, so the calls above leave nothing in the list and it holds this one run.
        Statuses statuses(runner);
        const auto converted = finish(runner.runConvertVideo(clip(u"clip.mp4"_s)));
        QVERIFY(converted && !converted->hasValue());
        QCOMPARE(converted->error().kind, Kind::ToolMissing);
        // Both tools are missing, and the conversion names ffprobe because it needs the duration
        // before it converts.
        QCOMPARE(converted->error().subject, u"ffprobe"_s);
        // Unlike a refused file name, a missing tool is noticed after the run has started, so the
        // list is started at 0, then error.
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::error);
    }

    // ffprobe is there, ffmpeg is not: the conversion names ffmpeg.
    void missingFFmpegOnly() {
        QTemporaryDir standIns;
        QVERIFY(QFile::link(realTool("ffprobe"), QDir(standIns.path()).filePath(u"ffprobe"_s)));
        const PathGuard path(standIns.path());
        CustomFFmpegCli runner;
        Statuses statuses(runner);
        const auto converted = finish(runner.runConvertVideo(clip(u"clip.mp4"_s)));
        QVERIFY(converted && !converted->hasValue());
        QCOMPARE(converted->error().kind, Kind::ToolMissing);
        QCOMPARE(converted->error().subject, u"ffmpeg"_s);
        // No ffmpeg ran, so not even an empty output may be left behind.
        QVERIFY(!QFile::exists(runner.filepath()));
        checkRunStatuses(statuses.seen, FFMPEGProgressStatus::error);
    }

    void clearRemovesTheWorkingFiles() {
        CustomFFmpegCli runner;
        const auto preview = finish(runner.runConvertVideo(clip(u"clip.mp4"_s)));
        // The same runner makes both files, so one clear() has to deal with the preview and the
        // poster together.
        const auto poster = finish(runner.runGetImageFromVideo(clip(u"clip.mp4"_s)));
        QVERIFY(preview && preview->hasValue() && poster && poster->hasValue());
        QVERIFY(QFile::exists(runner.filepath()) && QFile::exists(runner.imgPreview()));
        // Another job's file in the same folder stays.
        QFile other(runner.workingFolder() + u"other-job.mp4"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        runner.clear();
        QVERIFY(!QFile::exists(runner.filepath()));
        QVERIFY(!QFile::exists(runner.imgPreview()));
        QVERIFY(QFile::exists(other.fileName()));
        runner.clear(); // the files are gone already: nothing happens
        QVERIFY(QFile::exists(other.fileName()));

        // A runner that has made nothing has nothing to remove, even though it uses the same
        // folder.
        CustomFFmpegCli fresh;
        fresh.clear();
        QVERIFY(QFile::exists(other.fileName()));
        // The other tests use this folder too, so the extra file is taken away again.
        QVERIFY(other.remove());
    }

    // Only its owner may enter the working folder; a link or a file in its place, which
    // someone else may have put there, is refused and nothing is written through it.
    void workingFolderIsPrivate() {
        CustomFFmpegCli runner;
        QVERIFY(runner.createPath(runner.workingFolder()).hasValue());
        // On Unix, permissions() also reports what the current user may do. Those bits are masked
        // out, leaving owner, group and others to compare: the owner may read, write and enter,
        // and no one else has a bit.
        QCOMPARE(QFileInfo(runner.workingFolder()).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QTemporaryDir place;
        QTemporaryDir elsewhere;
        const QString linked = place.filePath(u"linked"_s);
        // A symbolic link to a folder that exists and can be written, so the refusal has to come
        // from its being a link.
        QVERIFY(QFile::link(elsewhere.path(), linked));
        const QString file = place.filePath(u"file"_s);
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        for (const QString &folder : {linked, file}) {
            CustomFFmpegCli refused;
            refused.setWorkingFolder(folder);
            Statuses statuses(refused);
            const auto converted = finish(refused.runConvertVideo(clip(u"clip.mp4"_s)));
            QVERIFY(converted && !converted->hasValue());
            QCOMPARE(converted->error().kind, Kind::WorkFolder);
            QVERIFY(converted->error().text().startsWith(u"The working folder cannot be used: "_s));
            // The folder is checked before the run counts as started, so error is the single
            // status.
            QCOMPARE(statuses.seen,
                     (QList<FFMPEGStatus>{FFMPEGStatus{FFMPEGProgressStatus::error, std::nullopt}}));
        }
        // A conversion that followed the link would have left the watermark copy or its output
        // here.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

private:
    QString clip(const QString &name) const { return QDir(m_clips).filePath(name); }
    // A name that starts with "-" is given as it stands, relative to the current folder,
    // as the user's own file name would reach the tool without care.
    QString given(const QString &name) const {
        // Other names become absolute paths, which do not depend on the current folder changed
        // below.
        if (!name.startsWith(u'-'))
            return clip(name);
        // A relative name is looked up from the current folder, so it has to be the clips' folder
        // when the tool starts. This changes it for the whole process and it is not put back.
        QDir::setCurrent(m_clips);
        return name;
    }

    // Deletes the clips and the run's temporary folder with the working files when the test object
    // goes.
    QTemporaryDir m_root;
    QString m_clips;
};

LORVANS_TEST_GUILESS_MAIN(FFmpegRunnerTest)
#include "tst_ffmpegrunner.moc"
