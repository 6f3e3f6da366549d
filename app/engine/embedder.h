#pragma once
// The C interface between the host program and the application library.
// The host knows nothing else about the library: it loads it by path, asks for
// this table of functions and drives the engine through it, so the two can be
// built and shipped separately.

#include <stdint.h>

#ifdef __cplusplus
class QWidget;
class QEvent;
extern "C" {
#else
typedef struct QWidget QWidget;
typedef struct QEvent QEvent;
#endif

#define LORVANS_ENGINE_API_VERSION 1

typedef struct LorvansEngine LorvansEngine;
typedef struct LorvansViewController LorvansViewController;
typedef struct LorvansPluginRegistrar LorvansPluginRegistrar;

// What the host hands to the engine at start.
typedef struct {
    const char *dataPath;    // the data directory (UTF-8)
    const char *assetsPath;  // data directory + "/assets"
    const char *icuDataPath; // kept for the project layout; Qt brings its own Unicode data
    const char *appLibraryPath;
    int entryArgumentCount;
    const char *const *entryArguments; // UTF-8, in order; never null entries
} LorvansEngineProject;

typedef void (*LorvansNextFrameCallback)(void *userData);
// A facility's owner is the engine once registered; the destroy function frees it.
typedef void (*LorvansFacilityDestroy)(void *facility);

typedef struct {
    int apiVersion;
    LorvansEngine *(*createEngine)(const LorvansEngineProject *project);
    // Takes ownership of the engine. Returns null when the view cannot be made.
    LorvansViewController *(*createViewController)(int width, int height, LorvansEngine *engine);
    void (*destroyViewController)(LorvansViewController *controller);
    LorvansEngine *(*controllerEngine)(LorvansViewController *controller);
    QWidget *(*controllerView)(LorvansViewController *controller);
    // Offers a top-level window event; returns 1 when handled (result in *result).
    int (*handleTopLevelEvent)(LorvansViewController *controller, QEvent *event, intptr_t *result);
    void (*reloadSystemFonts)(LorvansEngine *engine);
    void (*setNextFrameCallback)(LorvansEngine *engine, LorvansNextFrameCallback callback, void *userData);
    void (*forceRedraw)(LorvansViewController *controller);
    LorvansPluginRegistrar *(*pluginRegistrar)(LorvansEngine *engine, const char *pluginName);
    // Registers a platform facility under its interface name (see facilities/).
    void (*registrarAddFacility)(LorvansPluginRegistrar *registrar, const char *interfaceName, void *facility,
                                 LorvansFacilityDestroy destroy);
} LorvansEngineApi;

// The one symbol the host looks up in the library.
typedef const LorvansEngineApi *(*LorvansEngineGetApiFn)(void);
#define LORVANS_ENGINE_GET_API_SYMBOL "LorvansEngineGetApi"

#ifdef __cplusplus
}
#endif
