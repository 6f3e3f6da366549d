#pragma once
// Registers the native plug-ins with the engine, in their fixed order.

#include "engine/embedder.h"

#include <QStringList>

// A plug-in's handle on the engine: the registrar and the interface to use it.
struct PluginRegistrar {
    const LorvansEngineApi *api;
    LorvansPluginRegistrar *handle;
    template <typename T> void addFacility(const char *interfaceName, T *facility) const {
        api->registrarAddFacility(handle, interfaceName, facility,
                                  [](void *p) { delete static_cast<T *>(p); });
    }
};

// The registration names, in order.
QStringList pluginNames();
// Returns the names registered, in order.
QStringList RegisterPlugins(const LorvansEngineApi *api, LorvansEngine *engine);
