// The check of the chosen files before anything is created on the server, on real files
// made with ffmpeg: what passes, and for each kind of bad file the text that names it.

#include "TestMain.h"
#include "TestSupport.h"
#include "generated/S.h"
#include "media/MediaClips.h"
#include "mediatools/CustomFFmpegCli.h"
#include "pages/upload/UploadPreflight.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Runs UploadPreflight::check on real files and compares the one text it returns with the text
// expected for the fault. initTestCase fills a temporary folder once; the rows then refer to those
// files by bare name, so a row that uses a new file needs it made there first. The accepted
// formats come from a hand-built server answer, and checked() turns the asynchronous check into a
// plain string. An empty string means the files may go.
WayUploadRequest serverFormats() {
    // The extensions are lower case only, and gpx stands in all_formats alone. The rows for
    // loud.MP4 and track.gpx rest on this.
    const QJsonObject json{{u"log"_s, u""_s},
                           {u"data"_s, u""_s},
                           {u"info"_s, u""_s},
                           {u"img_formats"_s, QJsonArray{u"png"_s, u"jpg"_s}},
                           {u"video_formats"_s, QJsonArray{u"mp4"_s, u"mov"_s}},
                           {u"all_formats"_s, QJsonArray{u"png"_s, u"jpg"_s, u"mp4"_s, u"mov"_s, u"gpx"_s}}};
    return WayUploadRequest::fromJson(json).value();
}

// The task's result once it is there (the probes are real processes: a generous bound).
QString checked(QCoro::Task<QString> task) {
    // If no answer comes within 60 seconds, the filler text is returned. It differs from the empty
    // string of a pass, so a check that hangs cannot look like one that found nothing.
    std::optional<QString> out;
    QCoro::connect(std::move(task), QCoreApplication::instance(),
                   [&out](QString value) { out = std::move(value); });
    TestSupport::waitUntil([&] { return out.has_value(); }, 60000);
    return out.value_or(u"(no answer)"_s);
}

// A short write counts as a failure, as write() returns the number of bytes taken. For empty input
// 0 equals 0, so the file is still created, with no content.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace LORVANS_UNITY_ID
} // namespace

class PreflightTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        // The expected texts are built from S::current(), so a language has to be loaded before
        // the first row runs.
        S::load(u"en"_s);
        QVERIFY(m_dir.isValid());
        // One of each kind of file the cases pick from.
        QVERIFY(MediaClips::makeVideo(path(u"drive.mp4"_s), 1.0, true));
        QVERIFY(MediaClips::makeVideo(path(u"It's a \"drive\" по Невскому.mp4"_s), 0.5));
        // A proper clip, so its extension is the only reason to turn it down.
        QVERIFY(MediaClips::makeVideo(path(u"loud.MP4"_s), 0.5));
        QVERIFY(MediaClips::makeVideo(path(u"raw.mov"_s), 0.5));
        QVERIFY(MediaClips::make(path(u"poster.png"_s), {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                         u"testsrc=size=32x24"_s, u"-frames:v"_s, u"1"_s}));
        // A still picture under a video's name: a stream, but no length.
        QVERIFY(QFile::copy(path(u"poster.png"_s), path(u"still.mp4"_s)));
        QVERIFY(MediaClips::make(
            path(u"tone.mp4"_s),
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=0.5"_s, u"-c:a"_s, u"aac"_s}));
        QVERIFY(LORVANS_UNITY_ID::writeBytes(path(u"notes.mp4"_s), "not a video at all\n"));
        // 4096 equal bytes: not empty, so the file gets past a size check and fails only as media.
        QVERIFY(LORVANS_UNITY_ID::writeBytes(path(u"broken.mov"_s), QByteArray(4096, '\x5a')));
        QVERIFY(LORVANS_UNITY_ID::writeBytes(path(u"empty.mov"_s), {}));
        QVERIFY(LORVANS_UNITY_ID::writeBytes(path(u"track.gpx"_s), "<gpx></gpx>\n"));
        QVERIFY(LORVANS_UNITY_ID::writeBytes(path(u"notes.txt"_s), "notes\n"));
    }

    void filesAreCheckedBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QStringList>("raws");
        // The text's key and the file it names; empty: the files may go.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("named");
        const auto row = [](const char *name, const QString &preview, const QStringList &raws,
                            const QString &problem = {}, const QString &named = {}) {
            // The values must be streamed in the order and with the types of the columns above.
            QTest::newRow(name) << preview << raws << problem << named;
        };
        row("video and a raw video", u"drive.mp4"_s, {u"raw.mov"_s});
        row("the preview is the raw file", u"drive.mp4"_s, {u"drive.mp4"_s});
        row("quotes, blanks and Cyrillic in the name", u"It's a \"drive\" по Невскому.mp4"_s, {u"raw.mov"_s});
        // The same bytes as still.mp4, which is refused further down: a length is asked of a
        // video's name, not of a picture's.
        row("picture preview", u"poster.png"_s, {u"raw.mov"_s});
        // The track's content is no media, so this row passes only if raw files of such a type are
        // accepted without being read as video.
        row("a raw track that is no video", u"drive.mp4"_s, {u"track.gpx"_s, u"raw.mov"_s});
        row("preview gone", u"gone.mp4"_s, {u"raw.mov"_s}, u"gone"_s, u"gone.mp4"_s);
        // The first raw file is good, so the check has to go on to the second to find the fault.
        row("raw gone", u"drive.mp4"_s, {u"raw.mov"_s, u"gone.mov"_s}, u"gone"_s, u"gone.mov"_s);
        row("extension in the wrong case", u"loud.MP4"_s, {u"raw.mov"_s}, u"format"_s, u"loud.MP4"_s);
        row("raw of a type not taken", u"drive.mp4"_s, {u"notes.txt"_s}, u"format"_s, u"notes.txt"_s);
        row("text under a video's name", u"notes.mp4"_s, {u"raw.mov"_s}, u"not_media"_s, u"notes.mp4"_s);
        row("sound without a picture", u"tone.mp4"_s, {u"raw.mov"_s}, u"no_video"_s, u"tone.mp4"_s);
        row("a still under a video's name", u"still.mp4"_s, {u"raw.mov"_s}, u"no_duration"_s, u"still.mp4"_s);
        row("a broken raw video", u"drive.mp4"_s, {u"broken.mov"_s}, u"not_media"_s, u"broken.mov"_s);
        // Expects the text for an empty file, not the one for unreadable media, though a file of 0
        // bytes is both.
        row("a raw file of 0 bytes", u"drive.mp4"_s, {u"empty.mov"_s}, u"empty"_s, u"empty.mov"_s);
        // Both files are bad, and the single text returned must be the preview's.
        row("the preview fails before the raw files", u"notes.mp4"_s, {u"empty.mov"_s}, u"not_media"_s,
            u"notes.mp4"_s);
    }
    void filesAreCheckedBeforeAnythingIsSent() {
        QFETCH(QString, preview);
        QFETCH(QStringList, raws);
        QFETCH(QString, problem);
        QFETCH(QString, named);
        QStringList rawPaths;
        for (const QString &raw : std::as_const(raws))
            rawPaths << path(raw);
        // A new runner for each row, so the paths checked at the end can only come from this run.
        CustomFFmpegCli runner;
        const QString text = LORVANS_UNITY_ID::checked(
            UploadPreflight::check(path(preview), rawPaths, LORVANS_UNITY_ID::serverFormats(), &runner));
        const S &s = *S::current();
        // A new problem key in the rows needs an entry here. value() gives an empty string for an
        // unknown key, which is also what a pass expects.
        const QHash<QString, QString> texts{{u"gone"_s, s.upload_file_gone(named)},
                                            {u"format"_s, s.upload_check_format(named)},
                                            {u"not_media"_s, s.upload_check_not_media(named)},
                                            {u"no_video"_s, s.upload_check_no_video(named)},
                                            {u"no_duration"_s, s.upload_check_no_duration(named)},
                                            {u"empty"_s, s.upload_check_empty(named)}};
        QCOMPARE(text, problem.isEmpty() ? QString() : texts.value(problem));
        // Nothing is left behind by the probe.
        QVERIFY(runner.filepath().isEmpty() && runner.imgPreview().isEmpty());
    }

    void theTextsAreInTheActiveLanguage() {
        S::load(u"ru"_s);
        CustomFFmpegCli runner;
        const QString text = LORVANS_UNITY_ID::checked(UploadPreflight::check(
            path(u"drive.mp4"_s), {path(u"empty.mov"_s)}, LORVANS_UNITY_ID::serverFormats(), &runner));
        // English is restored before the comparison, because a failing QCOMPARE returns at once
        // and would leave Russian loaded for whatever runs next.
        S::load(u"en"_s);
        QCOMPARE(text, u"Файл пуст: empty.mov"_s);
    }
};

LORVANS_TEST_GUILESS_MAIN(PreflightTest)
#include "tst_preflight.moc"
