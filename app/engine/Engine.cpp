// The engine behind the host's C interface: it owns the registered facilities,
// builds the application root as the view, and tells the host when the first
// screen stands so the window can be shown without an empty frame.

#include "embedder.h"

#include "api/HttpClient.h"
#include "facilities/Facilities.h"
#include "main/Main.h"
#include "main/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

struct LorvansPluginRegistrar {
    LorvansEngine *engine;
    QString pluginName;
};

struct LorvansEngine {
    QString dataPath;
    QStringList entryArguments;
    std::vector<std::unique_ptr<LorvansPluginRegistrar>> registrars;
    LorvansNextFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    QPointer<Main> root;

    void frameDrawn() {
        if (!nextFrame)
            return;
        auto callback = nextFrame;
        void *data = nextFrameData;
        nextFrame = nullptr;
        callback(data);
    }
    // The frame is drawn once the root's first screen stands and its layout is done.
    void scheduleFrame() {
        if (!root || !root->started())
            return;
        QTimer::singleShot(0, root, [this] { frameDrawn(); });
    }
};

struct LorvansViewController {
    std::unique_ptr<LorvansEngine> engine;
    QPointer<Main> view;
};

namespace {

LorvansEngine *createEngine(const LorvansEngineProject *project) {
    if (!project || !QApplication::instance())
        return nullptr;
    auto *engine = new LorvansEngine;
    engine->dataPath = QString::fromUtf8(project->dataPath ? project->dataPath : "");
    for (int i = 0; i < project->entryArgumentCount; ++i)
        engine->entryArguments << QString::fromUtf8(project->entryArguments[i] ? project->entryArguments[i]
                                                                               : "");
    return engine;
}

LorvansViewController *createViewController(int width, int height, LorvansEngine *engine) {
    if (!engine)
        return nullptr;
    auto *controller = new LorvansViewController;
    controller->engine.reset(engine);
    auto *root = new Main;
    root->resize(width, height);
    controller->view = root;
    engine->root = root;
    QObject::connect(root, &Main::firstScreenReady, root, [engine] { engine->scheduleFrame(); });
    // A development aid: LORVANS_START_LOCATION opens another route first.
    QString start = qEnvironmentVariable("LORVANS_START_LOCATION");
    if (start.isEmpty())
        start = QStringLiteral("/");
    // The entry point runs from the event loop, after the host has registered its plug-ins.
    QTimer::singleShot(0, root, [root, start] { runStartup(root, start); });
    return controller;
}

void destroyViewController(LorvansViewController *controller) {
    if (!controller)
        return;
    delete controller->view.data();
    Facilities::clear();
    // The shared client's HTTP thread must end while the application object exists.
    HttpClient::closeConnections();
    delete controller;
}

LorvansEngine *controllerEngine(LorvansViewController *c) {
    return c ? c->engine.get() : nullptr;
}
QWidget *controllerView(LorvansViewController *c) {
    return c ? c->view.data() : nullptr;
}

int handleTopLevelEvent(LorvansViewController *, QEvent *, intptr_t *) {
    return 0; // the view handles its own input; nothing at the top level is the engine's
}

void reloadSystemFonts(LorvansEngine *engine) {
    if (!engine || !engine->root)
        return;
    QApplication::setFont(QApplication::font());
    engine->root->update();
}

void setNextFrameCallback(LorvansEngine *engine, LorvansNextFrameCallback callback, void *userData) {
    if (!engine)
        return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void forceRedraw(LorvansViewController *controller) {
    if (!controller || !controller->view)
        return;
    controller->view->update();
    controller->engine->scheduleFrame();
}

LorvansPluginRegistrar *pluginRegistrar(LorvansEngine *engine, const char *pluginName) {
    if (!engine)
        return nullptr;
    engine->registrars.push_back(std::make_unique<LorvansPluginRegistrar>(
        LorvansPluginRegistrar{engine, QString::fromUtf8(pluginName)}));
    return engine->registrars.back().get();
}

void registrarAddFacility(LorvansPluginRegistrar *registrar, const char *interfaceName, void *facility,
                          LorvansFacilityDestroy destroy) {
    if (!registrar || !interfaceName)
        return;
    if (!Facilities::registerByName(QString::fromUtf8(interfaceName), facility, destroy) && destroy &&
        facility)
        destroy(facility);
}

const LorvansEngineApi kApi = {
    LORVANS_ENGINE_API_VERSION, createEngine,   createViewController, destroyViewController,
    controllerEngine,           controllerView, handleTopLevelEvent,  reloadSystemFonts,
    setNextFrameCallback,       forceRedraw,    pluginRegistrar,      registrarAddFacility,
};

} // namespace

extern "C" Q_DECL_EXPORT const LorvansEngineApi *LorvansEngineGetApi(void) {
    return &kApi;
}
