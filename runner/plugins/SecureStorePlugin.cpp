/*
 * Registers the settings store; the file for its plain keys comes from the environment, and an
 * unset or empty variable gives the store's default path.
 */
#include "KeychainSettingsStore.h"
#include "plugin_registrant.h"
#include "plugins.h"

void SecureStorePluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    // LORVANS_SETTINGS_FILE lets a development run keep its settings apart.
    QString file = qEnvironmentVariable("LORVANS_SETTINGS_FILE");
    if (file.isEmpty())
        file = KeychainSettingsStore::defaultFile();
    registrar.addFacility<SettingsStore>("SettingsStore",
                                         new KeychainSettingsStore(QStringLiteral("lorvans"), file));
}
