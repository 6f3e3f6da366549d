// The metadata report: real files made with ffmpeg, described by the real ffprobe
// through the runner, line by line; and descriptions the tool may give that the
// tiny files do not show (a missing size, an image without a stream...).

#include "MediaClips.h"
#include "TestMain.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "mediatools/MetadataReport.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The report's lines against expected ones: "{size}" stands for the file's size in MB
// with two decimals, "{n}" for a whole number the encoder chose (a bitrate).
void compareReport(const QString &report, const QStringList &expected, const QString &file) {
    // The last newline is required, then cut off before the split: left in, it would yield an
    // extra empty line and the count would not match. Blank lines between sections remain and are
    // compared as empty strings.
    QVERIFY2(report.endsWith(u'\n'), qPrintable(report));
    const QStringList lines = report.chopped(1).split(u'\n');
    // Read from the file itself because the encoded size is not known in advance; 3145728 bytes
    // would give "3.00".
    const QString size = QString::number(double(QFileInfo(file).size()) / 1048576.0, 'f', 2);
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString want = expected[i];
        want.replace(u"{size}"_s, size);
        if (want.contains(u"{n}")) {
            // The expected line is escaped first, so its dots and slashes match literally.
            // Escaping also turns "{n}" into "\{n\}", which is why that form is the one replaced.
            // "Bitrate: {n} bps" then accepts "Bitrate: 5120 bps" but neither "Bitrate: 0 bps" nor
            // "Bitrate: null bps".
            const QRegularExpression pattern(
                u'^' + QRegularExpression::escape(want).replace(u"\\{n\\}"_s, u"[1-9][0-9]*"_s) + u'$');
            QVERIFY2(pattern.match(lines[i]).hasMatch(), qPrintable(lines[i] + u" | "_s + want));
        } else {
            QCOMPARE(lines[i], want);
        }
    }
}

} // namespace

// Two kinds of test share this class: those that send files from m_dir through CustomFFmpegCli,
// and those that hand text straight to MetadataReport and need no file or process.
class MetadataReportTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the test functions and skips them if it fails. The file names,
    // the two seconds and the 64x48 picture are repeated in the expected reports, so both places
    // must change together.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        S::load(u"en"_s);
        const QDir dir(m_dir.path());
        QVERIFY(MediaClips::makeVideo(dir.filePath(u"clip.mp4"_s), 2, true));
        QVERIFY(MediaClips::makeVideo(dir.filePath(u"silent.mkv"_s), 2, false));
        QVERIFY(MediaClips::make(dir.filePath(u"camera.MOV"_s),
                                 {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=25:duration=2"_s,
                                  u"-c:v"_s, u"mpeg4"_s, u"-f"_s, u"mov"_s}));
        // The testsrc source has no end unless given a duration; the limit of one frame is what
        // makes the tool stop here.
        QVERIFY(MediaClips::make(dir.filePath(u"still.PNG"_s),
                                 {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48"_s, u"-frames:v"_s,
                                  u"1"_s, u"-f"_s, u"image2"_s, u"-c:v"_s, u"png"_s}));
        // The bytes are still a PNG, only the name lost its extension, so the format can be found
        // from the content alone.
        QVERIFY(QFile::copy(dir.filePath(u"still.PNG"_s), dir.filePath(u"picture"_s)));
        QVERIFY(QFile::copy(dir.filePath(u"clip.mp4"_s), dir.filePath(u"-starts with a dash.mp4"_s)));
        // The folder has to exist first, since QFile::copy does not create it.
        QVERIFY(dir.mkpath(u"a 'quoted\" папка"_s));
        QVERIFY(QFile::copy(dir.filePath(u"clip.mp4"_s),
                            dir.filePath(u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s)));
        // 4096 equal bytes carry no container header. The file is closed when this local object
        // goes out of scope, so the data is on disk before the first test reads it.
        QFile corrupt(dir.filePath(u"broken.mp4"_s));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(QByteArray(4096, '\x5a'));
    }

    void reportsOfRealFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Shared by three rows, since the other two files are copies of clip.mp4. The empty string
        // is the blank line between sections.
        const QStringList videoWithAudio = {
            u"=== MetaData ==="_s,
            u"Container: mp4"_s,
            u"Duration: 2.00 sec"_s,
            u"Size: {size} MB"_s,
            u""_s,
            u"=== Video Stream ==="_s,
            u"Codec: h264"_s,
            u"Codec_Long: H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"_s,
            u"Resolution: 64x48"_s,
            u"Bitrate: {n} bps"_s,
            u"FPS: 25/1"_s,
            u""_s,
            u"=== Audio Stream ==="_s,
            u"Codec: aac"_s,
            u"Bitrate: {n} bps"_s,
            u"Rate: 22050 Hz"_s,
            u"Channels: 1"_s,
        };
        // The brand "isom" names the container whatever the long name says.
        QTest::newRow("mp4 isom with audio") << u"clip.mp4"_s << videoWithAudio;
        QTest::newRow("name starting with a dash") << u"-starts with a dash.mp4"_s << videoWithAudio;
        QTest::newRow("blanks, quotes, Cyrillic")
            << u"a 'quoted\" папка/проезд №1 \"x\".mp4"_s << videoWithAudio;
        // Matroska keeps no bitrate per stream: the tool leaves it out.
        QTest::newRow("video without audio")
            << u"silent.mkv"_s
            << QStringList{u"=== MetaData ==="_s,
                           u"Container: WebM"_s,
                           u"Duration: 2.00 sec"_s,
                           u"Size: {size} MB"_s,
                           u""_s,
                           u"=== Video Stream ==="_s,
                           u"Codec: h264"_s,
                           u"Codec_Long: H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"_s,
                           u"Resolution: 64x48"_s,
                           u"Bitrate: null bps"_s,
                           u"FPS: 25/1"_s};
        // Same long name as the mp4, another brand: the long name's last part.
        QTest::newRow("quicktime brand") << u"camera.MOV"_s
                                         << QStringList{u"=== MetaData ==="_s,
                                                        u"Container: MOV"_s,
                                                        u"Duration: 2.00 sec"_s,
                                                        u"Size: {size} MB"_s,
                                                        u""_s,
                                                        u"=== Video Stream ==="_s,
                                                        u"Codec: mpeg4"_s,
                                                        u"Codec_Long: MPEG-4 part 2"_s,
                                                        u"Resolution: 64x48"_s,
                                                        u"Bitrate: {n} bps"_s,
                                                        u"FPS: 25/1"_s};
        // Shared by both pictures: "PNG" in lower case and "png_pipe" without its suffix both give
        // "png". A picture has no duration, frame rate or long codec name line, and no bitrate
        // line when the tool gives none.
        const QStringList image = {
            u"=== MetaData ==="_s,   u"Container: png"_s, u"Size: {size} MB"_s,   u""_s,
            u"=== Image Info ==="_s, u"Codec: png"_s,     u"Resolution: 64x48"_s,
        };
        // The tool calls a lone picture "png_pipe"; the container is the name's own
        // extension in lower case.
        QTest::newRow("png") << u"still.PNG"_s << image;
        // No extension to take: what the tool found names it.
        QTest::newRow("png without extension") << u"picture"_s << image;
    }
    void reportsOfRealFiles() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // The full path is kept even for the relative case, because compareReport needs it to read
        // the size.
        const QString path = QDir(m_dir.path()).filePath(file);
        // A name that starts with "-" is given as it stands, relative to the current folder.
        const bool relative = file.startsWith(u'-');
        // A full path would not begin with the dash, so the case would go untested. The current
        // folder belongs to the whole process and stays changed afterwards; the other tests build
        // their paths from m_dir.
        if (relative)
            QVERIFY(QDir::setCurrent(m_dir.path()));
        CustomFFmpegCli runner;
        // waitFor runs an event loop until the coroutine finishes, so the slot can stay an
        // ordinary function and compare the result at once.
        const QString report = QCoro::waitFor(runner.getMetaData(relative ? file : path));
        compareReport(report, expected, path);
    }

    // The tool refuses the file: its own words follow the fixed prefix.
    void corruptFile() {
        CustomFFmpegCli runner;
        const QString report =
            QCoro::waitFor(runner.getMetaData(QDir(m_dir.path()).filePath(u"broken.mp4"_s)));
        // Only the prefix and a fragment are checked, as the rest of the message is the tool's own
        // wording.
        QVERIFY2(report.startsWith(MetadataReport::kProbeFailed), qPrintable(report));
        QVERIFY2(report.contains(u"Invalid data found"_s), qPrintable(report));
    }

    void missingFile() {
        CustomFFmpegCli runner;
        const QString report = QCoro::waitFor(runner.getMetaData(QDir(m_dir.path()).filePath(u"gone.mp4"_s)));
        QVERIFY2(report.startsWith(MetadataReport::kProbeFailed), qPrintable(report));
        QVERIFY2(report.contains(u"No such file"_s), qPrintable(report));
    }

    // The paths here are plain strings and no such files exist; size and duration come from the
    // JSON. An empty expected report means that only the kReadFailed prefix is checked, which
    // suits the row whose text is not JSON.
    void descriptions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("report");
        const QString failed = MetadataReport::kReadFailed;
        QTest::newRow("not JSON") << u"a.mp4"_s << QByteArray("Input #0") << QString();
        QTest::newRow("no format") << u"a.mp4"_s << QByteArray(R"({"streams": []})")
                                   << failed + u"format is missing"_s;
        QTest::newRow("no size") << u"a.mp4"_s << QByteArray(R"({"format": {"format_name": "avi"}})")
                                 << failed + u"format.size is missing or not an integer"_s;
        // The size arrives as a string in the JSON. "12.5" is a number but not a whole one, and it
        // gets the same message as a missing size.
        QTest::newRow("size not an integer")
            << u"a.mp4"_s << QByteArray(R"({"format": {"format_name": "avi", "size": "12.5"}})")
            << failed + u"format.size is missing or not an integer"_s;
        // The size is valid here, so the duration is the only thing left to fail. A duration that
        // is absent is no error: its line is just left out, as the next row shows.
        QTest::newRow("duration not a number")
            << u"a.mp4"_s << QByteArray(R"({"format": {"size": "1", "duration": "N/A"}})")
            << failed + u"format.duration is not a number"_s;
        QTest::newRow("nothing but a size: unknown, no streams")
            << u"a.bin"_s << QByteArray(R"({"format": {"size": "3145728"}})")
            << u"=== MetaData ===\nContainer: unknown\nSize: 3.00 MB\n"_s;
        // Without a long name or a brand, the text before the first comma is taken: "mpegts,other"
        // gives "mpegts". A size of zero is valid and prints as 0.00.
        QTest::newRow("no long name: the first short name")
            << u"a.ts"_s
            << QByteArray(R"({"format": {"format_name": "mpegts,other", "size": "0", "duration": "1.5"}})")
            << u"=== MetaData ===\nContainer: mpegts\nDuration: 1.50 sec\nSize: 0.00 MB\n"_s;
        // By its last part the long name would give "Else"; the brand overrides it.
        QTest::newRow("isom wins over the long name")
            << u"a.mp4"_s
            << QByteArray(
                   R"({"format": {"format_long_name": "Something / Else ", "size": "0", "tags": {"major_brand": "isom"}}})")
            << u"=== MetaData ===\nContainer: mp4\nSize: 0.00 MB\n"_s;
        QTest::newRow("long name trimmed")
            << u"a.avi"_s
            << QByteArray(
                   R"({"format": {"format_long_name": "AVI (Audio Video Interleaved) ", "size": "0"}})")
            << u"=== MetaData ===\nContainer: AVI (Audio Video Interleaved)\nSize: 0.00 MB\n"_s;
        // The container follows the file name, so it is "jpg" and not "jpeg". With no stream to
        // describe, the image section and the blank line before it are both left out.
        QTest::newRow("image without a video stream")
            << u"/photos/shot.JPG"_s
            << QByteArray(R"({"format": {"format_name": "jpeg_pipe", "size": "1048576"}})")
            << u"=== MetaData ===\nContainer: jpg\nSize: 1.00 MB\n"_s;
        // Searching the whole path for the last dot would give "b/scan" as the extension. The file
        // name itself has none, so "tiff_pipe" supplies "tiff". An image gets a bitrate line only
        // when the tool reports one.
        QTest::newRow("image with a bitrate, a dot in the folder")
            << u"/a.b/scan"_s << QByteArray(R"({"format": {"format_name": "tiff_pipe", "size": "10"},
                             "streams": [{"codec_type": "video", "codec_name": "tiff", "width": 8, "height": 6,
                                          "bit_rate": "800"}]})")
            << u"=== MetaData ===\nContainer: tiff\nSize: 0.00 MB\n\n=== Image Info ===\nCodec: tiff\n"
               u"Resolution: 8x6\nBitrate: 800 bps\n"_s;
        // The video section comes first whatever the order of the streams. A missing frame rate or
        // height prints as "null" in place, hence "1920xnull".
        QTest::newRow("fields the tool left out are null; audio before video")
            << u"a.mkv"_s << QByteArray(R"({"format": {"format_name": "matroska,webm", "size": "0"},
                             "streams": [{"codec_type": "audio", "codec_name": "opus"},
                                         {"codec_type": "video", "width": 1920}]})")
            << u"=== MetaData ===\nContainer: matroska\nSize: 0.00 MB\n\n=== Video Stream ===\nCodec: null\n"
               u"Codec_Long: null\nResolution: 1920xnull\nBitrate: null bps\nFPS: null\n\n=== Audio Stream "
               u"===\n"
               u"Codec: opus\nBitrate: null bps\nRate: null Hz\nChannels: null\n"_s;
        // The audio section appears only beside a video one. With no brand given, "QuickTime /
        // MOV" is cut to its last part, "MOV".
        QTest::newRow("audio only: no sections")
            << u"a.m4a"_s << QByteArray(R"({"format": {"format_long_name": "QuickTime / MOV", "size": "0"},
                             "streams": [{"codec_type": "audio", "codec_name": "aac"}]})")
            << u"=== MetaData ===\nContainer: MOV\nSize: 0.00 MB\n"_s;
    }
    void descriptions() {
        QFETCH(QString, path);
        QFETCH(QByteArray, json);
        QFETCH(QString, report);
        const QString got = MetadataReport::build(path, json);
        // An empty QString marks the row whose exact message is left open; the other rows must
        // match to the last newline.
        if (report.isEmpty())
            QVERIFY2(got.startsWith(MetadataReport::kReadFailed), qPrintable(got));
        else
            QCOMPARE(got, report);
    }

    void imageNames_data() {
        QTest::addColumn<QString>("formatName");
        QTest::addColumn<bool>("image");
        QTest::newRow("png") << u"png"_s << true;
        QTest::newRow("piped png") << u"png_pipe"_s << true;
        QTest::newRow("upper case") << u"WEBP_PIPE"_s << true;
        // The name is a comma-separated list, and one image format in it is enough: "gif" decides
        // here, though "mov" and "mp4" are not images.
        QTest::newRow("one of several") << u"mov,mp4,gif"_s << true;
        QTest::newRow("camera raw") << u"cr3"_s << true;
        QTest::newRow("bmp is not listed") << u"bmp_pipe"_s << false;
        QTest::newRow("mp4") << u"mov,mp4,m4a,3gp,3g2,mj2"_s << false;
        // Taking "_pipe" away leaves an empty name, which must not count as a match.
        QTest::newRow("a suffix only") << u"_pipe"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void imageNames() {
        QFETCH(QString, formatName);
        QFETCH(bool, image);
        QCOMPARE(MetadataReport::isImage(formatName), image);
    }

private:
    // The folder and the files in it are deleted with this object, so as a member it keeps them
    // alive for all the tests.
    QTemporaryDir m_dir;
};

LORVANS_TEST_GUILESS_MAIN(MetadataReportTest)
#include "tst_metadatareport.moc"
