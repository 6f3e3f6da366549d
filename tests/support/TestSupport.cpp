/*
 * Gives tests an in-memory settings store, waits that run the event loop, a set of simulated
 * screens and a registrar from one shared engine. The waits poll from inside the call, so timers
 * and slots of the code under test fire before they return. useOffscreenScreens works through a
 * file and an environment variable, so it has to run before the application object is built.
 */
#include "TestSupport.h"

#include "engine/embedder.h"
#include "facilities/Facilities.h"
#include "main/Main.h"
#include "main/Router.h"
#include "plugins/plugins.h"
#include "theme/Spinner.h"

#include <QAccessibleInterface>

extern "C" const LorvansEngineApi *LorvansEngineGetApi(void);
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

namespace TestSupport {

// A missing key gives nullopt, while a stored empty string comes back as a value.
QCoro::Task<std::optional<QString>> RecordingSettingsStore::read(QString key) {
    log << QStringLiteral("read ") + key;
    auto it = values.constFind(key);
    co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// No value means delete, and it is logged even if the key was absent; an empty string is still a
// write, logged as "write key=".
QCoro::Task<> RecordingSettingsStore::write(QString key, std::optional<QString> value) {
    if (value) {
        log << QStringLiteral("write ") + key + u'=' + *value;
        values.insert(key, *value);
    } else {
        log << QStringLiteral("delete ") + key;
        values.remove(key);
    }
    co_return;
}

RecordingSettingsStore *installRecordingStore(QHash<QString, QString> initial) {
    auto store = std::make_unique<RecordingSettingsStore>();
    store->values = std::move(initial);
    // Taken before the move, which leaves store null. The pointer is good only while the registry
    // keeps this store.
    RecordingSettingsStore *raw = store.get();
    Facilities::setSettingsStore(std::move(store));
    return raw;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // The last look at pred() counts a condition that came true just as the time ran out.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool settledOn(const Main &root, const std::function<bool(QWidget *)> &isWanted) {
    return waitUntil(
        [&] {
            // Asked afresh on each pass, because the screen can be replaced while events run.
            QWidget *screen = root.router()->currentScreen();
            if (!screen || !isWanted(screen))
                return false;
            for (Spinner *spinner : root.findChildren<Spinner *>()) {
                if (spinner->isVisible())
                    return false;
            }
            return true;
        },
        20000);
}

void expectQuiet(int ms) {
    QTest::qWait(ms);
}

void useOffscreenScreens(const QList<double> &ratios) {
    QJsonArray screens;
    int x = 0;
    for (int i = 0; i < ratios.size(); ++i) {
        // Sizes are in device pixels: ratios {1.0, 2.0} give 1280x800 at x 0 and 2560x1600 at x
        // 1280.
        const int width = int(1280 * ratios.at(i));
        screens.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("screen%1").arg(i)},
                                   {QStringLiteral("x"), x},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), width},
                                   {QStringLiteral("height"), int(800 * ratios.at(i))},
                                   {QStringLiteral("logicalDpi"), 96},
                                   {QStringLiteral("logicalBaseDpi"), 96},
                                   {QStringLiteral("dpr"), ratios.at(i)}});
        x += width;
    }
    // The process id keeps test executables running side by side from overwriting each other's
    // file.
    const QString path =
        QDir::tempPath() + QStringLiteral("/lorvans-screens-%1.json").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

PluginRegistrar hostRegistrar(const char *pluginName) {
    // The initialiser runs on the first call only, so later registrars share this engine.
    static LorvansEngine *engine = [] {
        const LorvansEngineProject project{"", "", "", "", 0, nullptr};
        return LorvansEngineGetApi()->createEngine(&project);
    }();
    const LorvansEngineApi *api = LorvansEngineGetApi();
    return PluginRegistrar{api, api->pluginRegistrar(engine, pluginName)};
}

void registerHostShareSheet() {
    ShareSheetPluginRegisterWithRegistrar(hostRegistrar("share_plus"));
}

QList<QAccessibleInterface *> paintedChildren(QAccessibleInterface *iface) {
    QList<QAccessibleInterface *> out;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // Only direct children are looked at; null ones are skipped.
        if (child && !child->object())
            out << child;
    }
    return out;
}

} // namespace TestSupport
