// Reading ffmpeg's progress report: time stamps, the duration probe's text, lines cut
// at carriage returns and line feeds however the reads fall, and the program search
// that finds the tools.

#include "TestMain.h"
#include "mediatools/FFmpegProgress.h"
#include "mediatools/MediaStatus.h"
#include "mediatools/ToolNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using FFmpegProgress::LineSplitter;

// Lets a data column hold an optional double, so a row can tell "no value" from 0.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// QTest expects a cell to have its column's exact type. A bare std::nullopt is of another type, so
// the rows take their empty cell from here.
std::optional<double> none() {
    return std::nullopt;
}

} // namespace

// No slot starts a tool: report lines are literals and the programs searched for are placeholder
// files. A slot with a _data partner runs once for each of its rows.
class FFmpegProgressTest : public QObject {
    Q_OBJECT
private slots:
    // The percentage is the stamp in seconds over the duration, held at 100. A line without a
    // readable stamp, or a duration that is not above 0, gives none.
    void progressLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<std::optional<double>>("percent");

        // The stamp is 90.5 seconds: half of 181, and about 151 percent of 60, which has to come
        // out as 100.
        const QString typical =
            u"frame=   50 fps=0.0 q=32.0 size=     179kB time=00:01:30.50 bitrate= 718.8kbits/s speed=6.26x"_s;
        QTest::newRow("half way") << typical << std::optional<double>(181) << std::optional<double>(50);
        QTest::newRow("past the end is 100")
            << typical << std::optional<double>(60) << std::optional<double>(100);
        QTest::newRow("hours count") << u"time=01:00:00.00"_s << std::optional<double>(7200)
                                     << std::optional<double>(50);
        // 0.25 of 1 second is 25. Dropping the fraction would give 0.
        QTest::newRow("fraction kept")
            << u"time=00:00:00.25"_s << std::optional<double>(1) << std::optional<double>(25);
        // 0 is a real percentage here and must not be confused with none.
        QTest::newRow("at the start") << u"size=0kB time=00:00:00.00 bitrate=N/A"_s
                                      << std::optional<double>(2) << std::optional<double>(0);
        // 1 of 4 seconds is 25; taking the second stamp would give 50.
        QTest::newRow("first stamp counts") << u"time=00:00:01.00 time=00:00:02.00"_s
                                            << std::optional<double>(4) << std::optional<double>(25);
        QTest::newRow("duration unknown") << typical << none() << none();
        QTest::newRow("duration zero") << typical << std::optional<double>(0) << none();
        QTest::newRow("duration negative") << typical << std::optional<double>(-3) << none();
        // NaN is false in every ordered comparison, so a plain "duration <= 0" test would let it
        // through.
        QTest::newRow("duration not a number") << typical << std::optional<double>(qQNaN()) << none();
        QTest::newRow("no stamp") << u"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/tmp/a.mp4':"_s
                                  << std::optional<double>(2) << none();
        QTest::newRow("N/A stamp") << u"frame=    1 fps=0.0 q=0.0 size=N/A time=N/A bitrate=N/A"_s
                                   << std::optional<double>(2) << none();
        // The sign must not be skipped, or the line would count as 0.04 seconds and give 2.
        QTest::newRow("negative stamp")
            << u"time=-00:00:00.04 bitrate=N/A"_s << std::optional<double>(2) << none();
        // A stamp without a fraction is refused, although 1 of 2 seconds could be read as 50.
        QTest::newRow("no fraction") << u"time=00:00:01 bitrate=N/A"_s << std::optional<double>(2) << none();
        QTest::newRow("cut in the middle") << u"frame=  12 time=00:0"_s << std::optional<double>(2) << none();
        QTest::newRow("garbage") << u"\u0000\u00ff\u044f time= ::. =time"_s << std::optional<double>(2)
                                 << none();
        QTest::newRow("empty") << QString() << std::optional<double>(2) << none();
    }
    void progressLines() {
        QFETCH(QString, line);
        QFETCH(std::optional<double>, duration);
        QFETCH(std::optional<double>, percent);
        const auto got = FFmpegProgress::handleFFmpegOutput(line, duration);
        // Checked first because a failed QCOMPARE leaves the slot: past this line both hold a
        // value or neither does, so the dereference below is valid.
        QCOMPARE(got.has_value(), percent.has_value());
        if (percent)
            QCOMPARE(*got, *percent);
    }

    void timeStamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("minutes and fraction") << u"00:01:30.50"_s << std::optional<double>(90.5);
        QTest::newRow("hours") << u"02:00:00.00"_s << std::optional<double>(7200);
        // Hours may take more than two digits: 123 * 3600 + 1.5 = 442801.5.
        QTest::newRow("long hours") << u"123:00:01.5"_s << std::optional<double>(442801.5);
        QTest::newRow("two parts") << u"01:30.50"_s << none();
        QTest::newRow("letters") << u"aa:bb:cc"_s << none();
        QTest::newRow("empty") << QString() << none();
    }
    void timeStamps() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(FFmpegProgress::parseTime(text), seconds);
    }

    // The probe prints the duration with a line end; anything else means "unknown".
    void durationTexts_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("as printed") << u"2.000000\n"_s << std::optional<double>(2);
        QTest::newRow("windows line end") << u"125.700000\r\n"_s << std::optional<double>(125.7);
        QTest::newRow("nothing printed") << QString() << none();
        QTest::newRow("N/A") << u"N/A\n"_s << none();
        // Qt's own number parsing accepts "nan", so a successful conversion alone does not make a
        // duration.
        QTest::newRow("nan") << u"nan\n"_s << none();
        QTest::newRow("two lines") << u"1.0\n2.0\n"_s << none();
    }
    void durationTexts() {
        QFETCH(QString, output);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(FFmpegProgress::parseDuration(output), seconds);
    }

    // However the reads cut the stream, the same lines come out.
    void linesAcrossReads_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("rest");
        using L = QList<QByteArray>;
        // The second line comes out although no byte follows its CR: a line end takes effect at
        // once, without waiting to see whether an LF comes next.
        QTest::newRow("progress lines end with CR")
            << L{"time=1\rtime=2\r"} << L{"time=1", "time=2"} << QByteArray();
        QTest::newRow("LF lines") << L{"a\nb\n"} << L{"a", "b"} << QByteArray();
        QTest::newRow("CRLF is one end") << L{"a\r\nb\r\n"} << L{"a", "b"} << QByteArray();
        // The LF that opens the second read belongs to the CR that closed the first, so it must
        // not add an empty line.
        QTest::newRow("CRLF cut between reads") << L{"a\r", "\nb\r", "\n"} << L{"a", "b"} << QByteArray();
        QTest::newRow("line cut between reads")
            << L{"frame=1 ti", "me=00:00:01.00\r"} << L{"frame=1 time=00:00:01.00"} << QByteArray();
        QTest::newRow("empty lines kept") << L{"a\n\nb\n"} << L{"a", "", "b"} << QByteArray();
        // Only CR followed by LF is joined. Here the LF ends "a" and the CR ends an empty line.
        QTest::newRow("LF CR is two ends") << L{"a\n\rb\n"} << L{"a", "", "b"} << QByteArray();
        QTest::newRow("unfinished last line") << L{"a\nlast"} << L{"a"} << QByteArray("last");
        QTest::newRow("byte by byte") << L{"x", "\r", "y", "\n"} << L{"x", "y"} << QByteArray();
    }
    void linesAcrossReads() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, rest);
        // One splitter takes all reads of the row, since it has to remember an unfinished line and
        // a closing CR from one feed to the next.
        LineSplitter splitter;
        QList<QByteArray> got;
        for (const QByteArray &read : reads)
            got += splitter.feed(read);
        QCOMPARE(got, lines);
        // The unfinished line is handed over once; the second call finds nothing left.
        QCOMPARE(splitter.finish(), rest);
        QCOMPARE(splitter.finish(), QByteArray());
    }

    void statusTexts() {
        QCOMPARE(statusText(FFMPEGProgressStatus::ready), u"FFMPEGProgressStatus.ready"_s);
        QCOMPARE(statusText(FFMPEGProgressStatus::started), u"FFMPEGProgressStatus.started"_s);
        QCOMPARE(statusText(FFMPEGProgressStatus::complete), u"FFMPEGProgressStatus.complete"_s);
        QCOMPARE(statusText(FFMPEGProgressStatus::error), u"FFMPEGProgressStatus.error"_s);
    }

    // The search looks in PATH's absolute folders only, in order, for an executable file.
    void programSearch() {
        using mediatools::Tool;
        QCOMPARE(mediatools::toolFileName(Tool::Ffmpeg), std::string_view("ffmpeg"));
        QCOMPARE(mediatools::toolFileName(Tool::Ffprobe), std::string_view("ffprobe"));

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        for (const char *folder : {"first", "second", "plain", "relative"})
            QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
        // A QVERIFY that fails in here leaves just the lambda: the failure is recorded, but the
        // slot runs on.
        const auto place = [&](const QString &file, bool executable) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            QVERIFY(f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner));
        };
        place(u"second/ffmpeg"_s, true);
        place(u"plain/ffmpeg"_s, false);         // not executable: skipped
        place(u"relative/ffprobe"_s, true);      // reached only through a relative entry
        QVERIFY(dir.mkpath(u"first/ffprobe"_s)); // a folder of that name: skipped

        const std::string base = QFile::encodeName(root.path()).toStdString();
        // Six entries in this order: plain, first, an empty one, "relative", "." and second. Three
        // of them are absolute.
        const std::string path = base + "/plain:" + base + "/first::relative:.:" + base + "/second";
        // Makes the relative entries point at real folders. Otherwise relative/ffprobe would be
        // missed simply because it could not be reached, and the check below would prove nothing.
        QVERIFY(QDir::setCurrent(root.path()));
        // plain holds a file that cannot be executed and first holds no ffmpeg, so the search has
        // to go on to second.
        const auto ffmpeg = mediatools::findTool(Tool::Ffmpeg, path);
        QVERIFY(ffmpeg.has_value());
        QCOMPARE(QFile::decodeName(ffmpeg->c_str()), dir.filePath(u"second/ffmpeg"_s));
        // first/ffprobe is a folder and the other one lies behind a relative entry, so neither
        // counts.
        QVERIFY(!mediatools::findTool(Tool::Ffprobe, path).has_value());
        QVERIFY(!mediatools::findTool(Tool::Ffmpeg, std::string()).has_value());

        // With entries in the path the second argument adds no folder: plain, first and second
        // remain, in that order.
        const auto folders = mediatools::searchFolders(path, "/ignored/here");
        QCOMPARE(int(folders.size()), 3);
        QCOMPARE(QFile::decodeName(folders[1].c_str()), dir.filePath(u"first"_s));
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it.
LORVANS_TEST_GUILESS_MAIN(FFmpegProgressTest)
#include "tst_ffmpegprogress.moc"
