// The window host: its portable rules, the real program's exit codes, and the
// main window driving the real application library.

#include "TestMain.h"
#include "TestSupport.h"
#include "engine_client.h"
#include "engine_window.h"
#include "facilities/Facilities.h"
#include "main/Main.h"
#include "main/Router.h"
#include "platform.h"
#include "plugin_registrant.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// LORVANS_BINARY_DIR is a string literal set at build time. The child runs take the program from
// this folder, and the in-process test takes its data folder.
const QString kBin = QStringLiteral(LORVANS_BINARY_DIR "/bin");

// finished is false when the child overran the wait or could not be started, and exitCode then
// says nothing about the host, so read finished first. A crash also counts as finished.
struct RunResult {
    int exitCode = -1;
    QString err;
    bool finished = false;
};

// Starts the program as a child, blocks until it ends and hands back its exit code and stderr.
// Later variables replace earlier ones: the inherited environment, the defaults, extraEnv, the
// runtime folder, then the settings file.
RunResult runHost(const QString &program, const QStringList &args = {}, const QString &settingsFile = {},
                  const QHash<QString, QString> &extraEnv = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Set before extraEnv is applied, so a test can override it: the https test puts 3000 here to
    // keep the run going for 3 s after its first frame.
    env.insert(u"LORVANS_EXIT_AFTER_FIRST_FRAME"_s, u"1"_s);
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    // Qt's own start-up notes about the session are not the host's output.
    static QTemporaryDir runtimeDir;
    // Qt wants the runtime folder to be its owner's alone and warns on stderr otherwise. The
    // library tests count stderr lines, so one such note would break them.
    QFile::setPermissions(runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir.path());
    if (!settingsFile.isEmpty())
        env.insert(u"LORVANS_SETTINGS_FILE"_s, settingsFile);
    p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    // The limit is 60 s. After a timeout the child is still running when p goes out of scope, and
    // QProcess's destructor kills it, so a hung host does not outlive its test.
    r.finished = p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

// Qt Test calls the slots in the order of declaration and runs a slot once per row of its _data
// partner. The tests go from plain platform functions, through child processes started with
// runHost, to one window driven inside this process. That one comes last: it changes the
// environment and runs and ends the event loop.
class HostTest : public QObject {
    Q_OBJECT
private slots:
    // Position and size are both multiplied by dpi / 96 and cut to whole pixels. At 168 dpi the
    // factor is 1.75: 10 becomes 17.5 and so 17, while 1280x720 becomes exactly 2240x1260.
    void windowRectScalesWithDpi_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("100 %") << 96 << QRect(10, 10, 1280, 720);
        QTest::newRow("125 %, 12.5 truncated") << 120 << QRect(12, 12, 1600, 900);
        QTest::newRow("150 %") << 144 << QRect(15, 15, 1920, 1080);
        QTest::newRow("175 %") << 168 << QRect(17, 17, 2240, 1260);
        QTest::newRow("200 %") << 192 << QRect(20, 20, 2560, 1440);
    }
    void windowRectScalesWithDpi() {
        QFETCH(int, dpi);
        QFETCH(QRect, expected);
        QCOMPARE(platform::scaledWindowRect({10, 10}, {1280, 720}, dpi), expected);
    }

    // The rectangles leave out the frame, which the test sets at 4 left, 30 top, 4 right and 4
    // bottom. On 1067x667 the client area can be at most 1067 - 8 = 1059 wide and 667 - 34 = 633
    // high, and starts at (4, 30).
    void windowRectFitsTheScreen_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect start(10, 10, 1280, 720);
        QTest::newRow("fits, the title bar on the screen")
            << start << QRect(0, 0, 1920, 1080) << QRect(10, 30, 1280, 720);
        QTest::newRow("fits as it is")
            << QRect(10, 40, 1280, 720) << QRect(0, 0, 1920, 1080) << QRect(10, 40, 1280, 720);
        // 1600x1000 pixels at 150 %: 1067x667 logical.
        QTest::newRow("150 % on a small screen")
            << start << QRect(0, 0, 1067, 667) << QRect(4, 30, 1059, 633);
        // The height shrinks to 750 - 34 = 716, but the width stays: 10 + 1280 + 4 = 1294 still
        // fits in 1300.
        QTest::newRow("200 % of 2600x1500") << start << QRect(0, 0, 1300, 750) << QRect(10, 30, 1280, 716);
        QTest::newRow("a second screen to the right")
            << QRect(1610, 10, 1280, 720) << QRect(1600, 0, 1300, 750) << QRect(1610, 30, 1280, 716);
        QTest::newRow("a panel above") << start << QRect(0, 32, 1920, 1048) << QRect(10, 62, 1280, 720);
        // Moved left, not narrowed: 1920 - 4 - 1280 = 636.
        QTest::newRow("past the right edge")
            << QRect(900, 40, 1280, 720) << QRect(0, 0, 1920, 1080) << QRect(636, 40, 1280, 720);
        // With an empty area there is nothing to fit to, so the window comes back unchanged and
        // the containment check is skipped.
        QTest::newRow("no screen area") << start << QRect() << start;
    }
    void windowRectFitsTheScreen() {
        QFETCH(QRect, window);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QMargins frame(4, 30, 4, 4);
        const QRect fitted = platform::fittedWindowRect(window, available, frame);
        QCOMPARE(fitted, expected);
        // The window and its frame on the screen.
        if (!available.isEmpty())
            QVERIFY(available.contains(fitted.marginsAdded(frame)));
    }

    void utf8Validity_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("--flag") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cyrillic") << QByteArray("Проезд") << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x9A\x97") << true;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
        QTest::newRow("truncated sequence") << QByteArray("\xD0") << false;
        QTest::newRow("truncated at end") << QByteArray("ab\xE2\x82") << false;
        // These bytes would decode to 0x2F, the slash, which has a one-byte form; the longer
        // spelling must be refused.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        // Decodes to U+D800, half of a surrogate pair, which UTF-8 may not carry.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        // Decodes to 0x110000, one past the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("latin-1 byte") << QByteArray("caf\xE9") << false;
    }
    void utf8Validity() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(platform::isValidUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))), valid);
    }

    // One unpaired surrogate empties the whole result: the valid x beside it is lost too, and no
    // replacement character is put in. The result alone does not tell this from empty input.
    void utf16Conversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << u"abc"_s << QByteArray("abc");
        QTest::newRow("cyrillic") << u"Дорога"_s << QByteArray("Дорога");
        QTest::newRow("pair") << QString::fromUtf16(u"\U0001F697") << QByteArray("\xF0\x9F\x9A\x97");
        QTest::newRow("unpaired high") << QString(QChar(0xD800)) + u"x"_s << QByteArray();
        QTest::newRow("unpaired low") << u"x"_s + QString(QChar(0xDC00)) << QByteArray();
    }
    void utf16Conversion() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::string out = platform::utf16ToUtf8Strict(
            std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
        QCOMPARE(QByteArray::fromStdString(out), expected);
    }

    // The program name is dropped, and an argument that is not valid UTF-8 becomes an empty string
    // instead of being left out. So argc 4 gives three entries and the last keeps index 2; leaving
    // the bad one out would shift it to 1.
    void entryArgumentsKeepPositions() {
        char prog[] = "lorvans";
        char a[] = "--one";
        char bad[] = "bad\xFF";
        char c[] = "три";
        char *argv[] = {prog, a, bad, c, nullptr};
        const std::vector<std::string> args = platform::entryArguments(4, argv);
        QCOMPARE(args.size(), size_t(3));
        QCOMPARE(args[0], std::string("--one"));
        QCOMPARE(args[1], std::string());
        QCOMPARE(args[2], std::string("три"));
        char *none[] = {prog, nullptr};
        QVERIFY(platform::entryArguments(1, none).empty());
    }

    void missingLibraryExitsWithOne() {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(kBin + u"/lorvans"_s, dir.filePath(u"lorvans"_s)));
        QFile::setPermissions(dir.filePath(u"lorvans"_s), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        const RunResult r = runHost(dir.filePath(u"lorvans"_s));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        // Trimming takes off the final newline, so no newline left means at most one line; the
        // check for app.so below rules out an empty report.
        QCOMPARE(r.err.trimmed().count(u'\n'), 0); // one line
        QVERIFY(r.err.contains(u"app.so"_s));
    }

    void unloadableLibraryExitsWithOne_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a library\n");
        QTest::newRow("empty") << QByteArray();
    }
    // Here the library file exists but cannot be loaded, which must end like a missing one: exit
    // code 1 and a single line. The data folder is made first because opening a file for writing
    // does not create its folder.
    void unloadableLibraryExitsWithOne() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"data"_s));
        QVERIFY(QFile::copy(kBin + u"/lorvans"_s, dir.filePath(u"lorvans"_s)));
        QFile lib(dir.filePath(u"data/app.so"_s));
        QVERIFY(lib.open(QIODevice::WriteOnly));
        lib.write(content);
        lib.close();
        const RunResult r = runHost(dir.filePath(u"lorvans"_s));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.trimmed().count(u'\n'), 0);
        QVERIFY(r.err.startsWith(u"lorvans: "_s));
    }

    // s.json does not exist in the fresh folder, so this also covers a start without a settings
    // file.
    void runsAndExitsWithZero() {
        QTemporaryDir dir;
        const RunResult r =
            runHost(kBin + u"/lorvans"_s, {u"--some"_s, u"args"_s}, dir.filePath(u"s.json"_s));
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    // What an installed copy's check reads: the view as its first frame stood.
    void firstFrameImageIsTheView() {
        QTemporaryDir dir;
        const QString image = dir.filePath(u"first.png"_s);
        const RunResult r = runHost(kBin + u"/lorvans"_s, {}, dir.filePath(u"s.json"_s),
                                    {{u"LORVANS_FIRST_FRAME_IMAGE"_s, image}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // If the file is missing or unreadable the image is null and its size 0x0, so the size
        // check fails before a pixel is read.
        const QImage frame(image);
        QCOMPARE(frame.size(), QSize(1280, 720));
        // The rules card stands out of the page's background in the middle.
        QVERIFY(frame.pixelColor(640, 300) != frame.pixelColor(5, 5));
    }

    // The folder no/such does not exist. The failed write must turn the exit code from 0 to 1, so
    // that whoever reads the code notices it.
    void unwritableFirstFrameImageExitsWithOne() {
        QTemporaryDir dir;
        const RunResult r = runHost(kBin + u"/lorvans"_s, {}, dir.filePath(u"s.json"_s),
                                    {{u"LORVANS_FIRST_FRAME_IMAGE"_s, dir.filePath(u"no/such/first.png"_s)}});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"lorvans: cannot write"_s), qPrintable(r.err));
    }

    // A run whose requests went to an https server ends without Qt's TLS layer complaining
    // on the way out: the client's connections close while the application still exists.
    void exitAfterAnHttpsRequestIsQuiet() {
        QTemporaryDir dir;
        QFile settings(dir.filePath(u"s.json"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // With fresh settings the first screen is /rules, as the window test shows; this entry is
        // there so that the run reaches the feed. The value is the string "true", not a JSON
        // boolean.
        settings.write(R"({"read_rules":"true"})");
        settings.close();
        QTcpServer mute; // the kernel accepts; no TLS is ever spoken
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        // The feed's request waits for the vault's token; the run leaves 3 s after its first
        // frame, with the connection open.
        const RunResult r = runHost(kBin + u"/lorvans"_s, {}, settings.fileName(),
                                    {{u"LORVANS_SERVER"_s, u"https://127.0.0.1:%1"_s.arg(mute.serverPort())},
                                     {u"LORVANS_EXIT_AFTER_FIRST_FRAME"_s, u"3000"_s}});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The connection waited in the kernel's queue while runHost blocked this thread, so it can
        // be taken after the child is gone. Without this check the two below would also pass on a
        // run that never connected.
        QVERIFY(mute.waitForNewConnection(1000)); // the feed's https request did go out
        QVERIFY2(!r.err.contains(u"invalid nullptr parameter"_s), qPrintable(r.err));
        QVERIFY2(!r.err.contains(u"QObject::connect"_s), qPrintable(r.err));
    }

    void startUpLoadsNoMediaLibraries() {
        // What the first screen does not need is not loaded: the media module (and with it
        // QtMultimedia and the audio libraries) waits for the first player.
#ifdef LORVANS_SANITIZED
        QSKIP("instrumented code refers to the type information of every class it uses (the "
              "vptr check), so the app library needs QtSvg at load");
#endif
        QTemporaryDir dir;
        // LD_DEBUG=files makes the dynamic loader report on stderr the files it loads; the checks
        // below search that text for library names.
        const RunResult r =
            runHost(kBin + u"/lorvans"_s, {}, dir.filePath(u"s.json"_s), {{u"LD_DEBUG"_s, u"files"_s}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err.right(2000)));
        QVERIFY(r.err.contains(u"app.so"_s)); // the loader's report is there
        QVERIFY(!r.err.contains(u"lorvans_media"_s));
        QVERIFY(!r.err.contains(u"libQt6Multimedia"_s));
        QVERIFY(!r.err.contains(u"libpulse"_s));
        // Nor any image plug-in: the window icon and the logo are read as PNG outright.
        QVERIFY(!r.err.contains(u"imageformats/"_s));
        QVERIFY(!r.err.contains(u"iconengines/"_s));
        QVERIFY(!r.err.contains(u"libQt6Svg"_s));
    }

    // Builds project, client, engine and window in this process, in that order, so the window can
    // be looked at before its first frame. The settings variable is set ahead of them and stays
    // set for the rest of the process.
    void windowShowsAfterTheFirstScreen() {
        QTemporaryDir dir;
        qputenv("LORVANS_SETTINGS_FILE", dir.filePath(u"s.json"_s).toUtf8());
        EngineProject project(kBin + u"/data"_s);
        project.setEntryArguments({"x"});
        EngineClient client(project);
        QVERIFY2(client.api(), qPrintable(client.errorString()));
        LorvansEngine *engine = client.createEngine();
        QVERIFY(engine);

        auto window = std::make_unique<EngineWindow>(client, engine);
        QVERIFY(window->createMain());
        QWidget *host = window->getHandle();
        QCOMPARE(host->windowTitle(), u"Lorvans"_s);
        QCOMPARE(host->geometry(), QRect(10, 10, 1280, 720));
        QVERIFY(!host->isVisible()); // nothing shown before the first frame
        QCOMPARE(window->registeredPlugins(), pluginNames());
        // Seven plug-ins fill the eight facilities below, so the two lists do not match one to
        // one.
        QCOMPARE(pluginNames().size(), 7);
        QCOMPARE(Facilities::registeredNames(),
                 (QStringList{u"WebView"_s, u"SettingsStore"_s, u"MediaLibraries"_s, u"VideoPlayerFactory"_s,
                              u"ShareSheet"_s, u"UrlLauncher"_s, u"FileExplorer"_s, u"VolumeControl"_s}));

        auto *root = qobject_cast<Main *>(client.api()->controllerView(window->controller()));
        QVERIFY(root);
        QCOMPARE(root->size(), QSize(1280, 720)); // the view starts at the client size
        QVERIFY(TestSupport::waitUntil([&] { return host->isVisible(); }, 20000));
        QVERIFY(root->started()); // shown only once the first screen stood
        QCOMPARE(root->router()->currentLocation(), u"/rules"_s);
        // The application's icon, from the host's own resources, set once the window has drawn.
        QVERIFY(TestSupport::waitUntil([] { return !QApplication::windowIcon().isNull(); }));
        QCOMPARE(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(256, 256)});
        QCOMPARE(host->windowIcon().availableSizes(), QList<QSize>{QSize(256, 256)});

        // The view follows the window.
        host->resize(900, 700);
        QVERIFY(TestSupport::waitUntil([&] { return root->size() == QSize(900, 700); }));

        // Closing releases the engine and ends the loop.
        window->setQuitOnClose(true);
        bool quit = false;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { quit = true; });
        // A zero timer fires once exec() is running, so the close happens inside the loop it has
        // to end.
        QTimer::singleShot(0, host, [host] { host->close(); });
        // If closing does not end the loop, this does after 5 s with code 3, so the test fails on
        // the code instead of hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(3); });
        const int code = QCoreApplication::exec();
        QCOMPARE(code, 0);
        QVERIFY(quit);
        // The window has given up its widget and controller by now, so host and root must not be
        // used from here on.
        QVERIFY(!window->getHandle());
        QVERIFY(!window->controller());
    }
};

LORVANS_TEST_MAIN(HostTest)
#include "tst_host.moc"
