// The media module: QtMultimedia is loaded on the first player, not at start-up,
// and a missing module leaves the program without a player instead of failing.

#include "TestMain.h"
#include "TestSupport.h"
#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"
#include "plugin_registrant.h"
#include "plugins/MediaModuleLoader.h"
#include "plugins/plugins.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>

namespace {

void registerMediaPlugins() {
    MediaLibrariesPluginRegisterWithRegistrar(TestSupport::hostRegistrar("media_libraries"));
    VideoOutputPluginRegisterWithRegistrar(TestSupport::hostRegistrar("video_output"));
}

bool multimediaInProcess() {
    // RTLD_NOLOAD gives a handle only if the library is already loaded and otherwise null, so
    // asking does not cause the very load it checks for.
    void *handle = dlopen("libQt6Multimedia.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    // The handle is only compared with null here, which stays meaningful after dlclose. That call
    // merely gives back the reference dlopen added.
    return handle != nullptr;
}

// Run as a child with the module path pointing nowhere: prints what the factory gave.
int missingModuleChild(int argc, char **argv) {
    QApplication app(argc, argv);
    registerMediaPlugins();
    QWidget parent;
    // Only the null test matters; a player that did come back would be destroyed at the end of
    // this statement.
    const bool player = Facilities::videoPlayerFactory()->create(&parent) != nullptr;
    const bool vp9 = Facilities::mediaLibraries()->canPlayVp9();
    // Both bools print as 0 or 1. The parent compares the whole line, so its wording must change
    // in both places together.
    std::printf("player=%d vp9=%d\n", player, vp9);
    return 0;
}

} // namespace

class MediaModuleTest : public QObject {
    Q_OBJECT

private slots:
    void loadedOnFirstPlayer() {
        registerMediaPlugins();
        QVERIFY(Facilities::videoPlayerFactory());
        QVERIFY(Facilities::mediaLibraries());
        // Registered, but nothing of QtMultimedia is in the process yet.
        QVERIFY(!MediaModuleLoader::isLoaded());
        QVERIFY(!multimediaInProcess());

        // Declared before player, so the player is destroyed first, while its widget's parent
        // still exists.
        QWidget parent;
        std::unique_ptr<VideoPlayer> player = Facilities::videoPlayerFactory()->create(&parent);
        QVERIFY(player);
        QVERIFY(MediaModuleLoader::isLoaded());
        QVERIFY(multimediaInProcess());
        QCOMPARE(player->widget()->parentWidget(), &parent);
        player->setMuted(true);
        QVERIFY(player->isMuted());
        QVERIFY(!player->isPlaying());
    }

    void missingModuleMeansNoPlayer() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child only, so this process can still load the real module whichever case
        // runs first.
        env.insert(QStringLiteral("LORVANS_MEDIA_MODULE"), QStringLiteral("/nonexistent/lorvans_media.so"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    TestMain::childArguments({QStringLiteral("--missing-module-child")}));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("player=0 vp9=0"));
        // One warning for the run, however often the module is asked for.
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(errors.count("media module not loaded"), 1);
    }
};

namespace {

int mediaModuleMain(int argc, char **argv) {
    // Decided before any QApplication exists, because each role creates its own and a process may
    // hold only one.
    if (argc > 1 && qstrcmp(argv[1], "--missing-module-child") == 0)
        return missingModuleChild(1, argv);
    // The child is given argc 1, which hides its private flag from Qt; the test role passes its
    // arguments on to QtTest.
    QApplication app(argc, argv);
    MediaModuleTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

LORVANS_TEST_CUSTOM_MAIN(mediaModuleMain)

#include "tst_media_module.moc"
