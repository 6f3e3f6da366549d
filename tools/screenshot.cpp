// Renders one route of the application to a PNG at a given window size, so the
// look can be reviewed without a display:
//   lorvans-screenshot LOCATION OUT.png WIDTH HEIGHT [--lang ru|en] [--rules-read] [--token T]
//                      [--project ID] [--module N] [--wait MS] [--video] [--static-page ID] [--hiding WAY]
//                      [--complaint WAY] [--payment ORDER [--away]] [--library] [--raw-info TEXT]
// Settings live in memory for the run: nothing of the user's is read or changed, and no
// address is opened in a browser.

#include "common/AppActivity.h"
#include "engine/embedder.h"
#include "facilities/Facilities.h"
#include "facilities/MemorySettingsStore.h"
#include "facilities/UrlLauncher.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Startup.h"
#include "pages/common/ShopPages.h"
#include "pages/common/StaticPages.h"
#include "pages/index/Index.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/HiddenDataPage.h"
#include "plugin_registrant.h"
#include "plugins/plugins.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <QTimer>
#include <cstdio>

// Linked directly here, where the host would load it from data/app.so.
extern "C" const LorvansEngineApi *LorvansEngineGetApi(void);

namespace {

// Says what it would open instead of opening it.
class PrintingUrlLauncher final : public UrlLauncher {
public:
    // Answers true, so the caller carries on as if the address had been opened. The message goes
    // to stderr.
    QCoro::Task<bool> launch(QUrl url) override {
        std::fprintf(stderr, "would open %s\n", qUtf8Printable(url.toString()));
        co_return true;
    }
};

// Offscreen no window is ever activated: the application is active unless told it is away.
class FixedActivity final : public AppActivity {
public:
    // The answer is fixed for the whole run; --away is what makes it false.
    explicit FixedActivity(bool active)
        : m_active(active) {}
    bool isActive() const override { return m_active; }

private:
    bool m_active;
};

} // namespace

// Works in two stages. First the options are turned into stored settings and replacement
// facilities, and the window is built on them; then start-up runs, and the firstScreenReady
// handler opens any further screens, waits and grabs the window. The exit code is 0 for a saved
// picture, 1 when saving fails or the first screen does not come in time, and 2 for a wrong number
// of arguments.
int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform when constructed. A platform chosen
    // by the caller or an available display is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lorvans"));
    QApplication::setApplicationVersion(QStringLiteral("0.2.11+31"));
    QCommandLineParser parser;
    // These declarations only feed the help text; the parser does not enforce them, which is why
    // the count is checked by hand below.
    parser.addPositionalArgument(QStringLiteral("location"), QStringLiteral("route, e.g. /rules"));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("PNG file to write"));
    parser.addPositionalArgument(QStringLiteral("width"), QStringLiteral("window width"));
    parser.addPositionalArgument(QStringLiteral("height"), QStringLiteral("window height"));
    parser.addOption({QStringLiteral("lang"), QStringLiteral("stored language"), QStringLiteral("code")});
    parser.addOption({QStringLiteral("rules-read"), QStringLiteral("rules already accepted")});
    parser.addOption(
        {QStringLiteral("token"), QStringLiteral("signed in with this token"), QStringLiteral("token")});
    parser.addOption(
        {QStringLiteral("project"), QStringLiteral("the current project's id"), QStringLiteral("id")});
    parser.addOption({QStringLiteral("module"), QStringLiteral("on the main screen, show module N (0-4)"),
                      QStringLiteral("n")});
    // With no --wait given, value() returns the default declared here, so the later toInt() yields
    // 600.
    parser.addOption({QStringLiteral("wait"), QStringLiteral("ms to wait after the first screen"),
                      QStringLiteral("ms"), QStringLiteral("600")});
    parser.addOption({QStringLiteral("static-page"), QStringLiteral("then open the static page with this id"),
                      QStringLiteral("id")});
    parser.addOption({QStringLiteral("hiding"),
                      QStringLiteral("then open the content management page of this way"),
                      QStringLiteral("way")});
    parser.addOption({QStringLiteral("complaint"),
                      QStringLiteral("then open the complaint form about this way"), QStringLiteral("way")});
    parser.addOption({QStringLiteral("payment"), QStringLiteral("then open the payment page of this order"),
                      QStringLiteral("order")});
    parser.addOption({QStringLiteral("away"), QStringLiteral("another program has the user")});
    parser.addOption({QStringLiteral("library"), QStringLiteral("then open the library of purchases")});
    parser.addOption({QStringLiteral("raw-info"),
                      QStringLiteral("then open the description of a bought file"), QStringLiteral("text")});
    parser.addOption(
        {QStringLiteral("video"), QStringLiteral("register the host's video output (QtMultimedia)")});
    parser.addHelpOption();
    // Ends the process by itself for --help and for unknown options, so the code below sees only
    // options declared above.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Guards the uses of args[0] to args[3] further down.
    if (args.size() != 4) {
        std::fputs("usage: lorvans-screenshot LOCATION OUT.png WIDTH HEIGHT [--lang en] [--rules-read]\n",
                   stderr);
        return 2;
    }
    // Only options actually given put a key in. A missing key is different from an empty value:
    // the application then finds nothing stored, as on a first run.
    QHash<QString, QString> seeded;
    if (parser.isSet(QStringLiteral("lang")))
        seeded.insert(QStringLiteral("language_code"), parser.value(QStringLiteral("lang")));
    // The store holds strings, so the flag is written as the text "true".
    if (parser.isSet(QStringLiteral("rules-read")))
        seeded.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
    if (parser.isSet(QStringLiteral("token")))
        seeded.insert(QStringLiteral("token"), parser.value(QStringLiteral("token")));
    if (parser.isSet(QStringLiteral("project")))
        seeded.insert(QStringLiteral("project_id"), parser.value(QStringLiteral("project")));
    // The replacements are installed before Main is constructed, so neither the window nor
    // start-up can reach the real settings or open a browser.
    Facilities::setSettingsStore(std::make_unique<MemorySettingsStore>(seeded));
    Facilities::setUrlLauncher(std::make_unique<PrintingUrlLauncher>());
    // install() is handed the address of this local, so it has to outlive its users. Being
    // declared before root, it is destroyed after it.
    FixedActivity activity(!parser.isSet(QStringLiteral("away")));
    AppActivity::install(&activity);

    // Done before the window exists, so the video output is already registered when a page with a
    // player is built.
    if (parser.isSet(QStringLiteral("video"))) {
        // Registered the way the host does, through the engine's registrar; the engine
        // object only carries the registrar and lives for the run.
        const LorvansEngineApi *api = LorvansEngineGetApi();
        const LorvansEngineProject project{"", "", "", "", 0, nullptr};
        LorvansEngine *engine = api->createEngine(&project);
        VideoOutputPluginRegisterWithRegistrar(
            PluginRegistrar{api, api->pluginRegistrar(engine, "video_output")});
    }

    Main root;
    root.resize(args[2].toInt(), args[3].toInt());
    // Set before show(), so that Qt lays the widgets out and treats them as visible without
    // putting a window on the screen. With a real display the window appears normally.
    root.setAttribute(Qt::WA_DontShowOnScreen, QGuiApplication::platformName() == u"offscreen");
    root.show();
    const QString out = args[1];
    const int wait = parser.value(QStringLiteral("wait")).toInt();
    // Starts as failure and becomes 0 only after a successful save, so leaving the event loop in
    // any other way reports 1.
    int rc = 1;
    // Connected before runStartup(), so the signal is not missed even if it comes during that
    // call. The handler captures locals by reference, which holds because main() stays in exec()
    // while it can run.
    QObject::connect(&root, &Main::firstScreenReady, &root, [&] {
        // Start-up speaks Russian; apply the stored language as the main screen would.
        if (parser.isSet(QStringLiteral("lang")))
            LocaleProvider::shared().loadLocale();
        // Applies only when the main screen is on top; with another first screen, such as the
        // rules, the cast gives null and the option has no effect.
        if (parser.isSet(QStringLiteral("module"))) {
            if (auto *index = qobject_cast<Index *>(root.router()->currentScreen()))
                index->select(parser.value(QStringLiteral("module")).toInt());
        }
        // The options from here on are separate checks, not alternatives. Given both --hiding and
        // --library, the handler opens the content management page first and the library after it.
        if (parser.isSet(QStringLiteral("static-page")))
            openStaticPage(parser.value(QStringLiteral("static-page")));
        if (parser.isSet(QStringLiteral("hiding")))
            openHiddenDataPage(parser.value(QStringLiteral("hiding")));
        if (parser.isSet(QStringLiteral("complaint")))
            root.router()->pushScreen(new ComplainPage(parser.value(QStringLiteral("complaint"))),
                                      QStringLiteral("ComplainPage"));
        if (parser.isSet(QStringLiteral("payment")))
            openPayment(parser.value(QStringLiteral("payment")));
        if (parser.isSet(QStringLiteral("library")))
            openLibrary();
        if (parser.isSet(QStringLiteral("raw-info")))
            openRawFileInfo(parser.value(QStringLiteral("raw-info")));
        // The wait begins after the last screen was asked for, which leaves time for its loading
        // and layout before the grab.
        QTimer::singleShot(wait, &root, [&] {
            // save() takes the image format from the file's suffix, so OUT.png is written as a
            // PNG.
            rc = root.grab().save(out) ? 0 : 1;
            if (rc)
                std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(out));
            app.quit();
        });
    });
    // Comes after the window is shown and the handler connected; the first argument is the route
    // start-up is given.
    runStartup(&root, args[0]);
    // Ends a run whose start-up hangs. The first screen does not cancel this timer, so start-up
    // and --wait together have to stay under 30 seconds.
    QTimer::singleShot(30000, &app, [&] {
        std::fputs("the first screen never stood\n", stderr);
        app.exit(1);
    });
    // The loop's own result is dropped: quit() ends it with 0 even when saving failed, so rc
    // carries the outcome.
    app.exec();
    return rc;
}
