/*
 * One constant table drives both functions, so the listed names and the registration order cannot
 * drift apart. For each entry RegisterPlugins asks the engine for a registrar under that name and
 * hands it to the plug-in's own function.
 */
#include "plugin_registrant.h"

#include "plugins/plugins.h"

namespace {
struct Plugin {
    const char *name;
    void (*registerWith)(const PluginRegistrar &);
};

constexpr Plugin kPlugins[] = {
    {"WebViewPlugin", WebViewPluginRegisterWithRegistrar},
    {"SecureStorePlugin", SecureStorePluginRegisterWithRegistrar},
    {"MediaLibrariesPlugin", MediaLibrariesPluginRegisterWithRegistrar},
    {"VideoOutputPlugin", VideoOutputPluginRegisterWithRegistrar},
    {"ShareSheetPlugin", ShareSheetPluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", UrlLauncherPluginRegisterWithRegistrar},
    {"VolumeControlPlugin", VolumeControlPluginRegisterWithRegistrar},
};
} // namespace

QStringList pluginNames() {
    QStringList names;
    for (const Plugin &p : kPlugins)
        names << QString::fromUtf8(p.name);
    return names;
}

QStringList RegisterPlugins(const LorvansEngineApi *api, LorvansEngine *engine) {
    QStringList done;
    for (const Plugin &p : kPlugins) {
        // The PluginRegistrar is a temporary that ends with this statement, so a plug-in that
        // needs it later must copy it. The function returns nothing, so the name is listed once
        // the call comes back.
        p.registerWith(PluginRegistrar{api, api->pluginRegistrar(engine, p.name)});
        done << QString::fromUtf8(p.name);
    }
    return done;
}
