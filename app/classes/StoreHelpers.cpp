/*
 * Reads and writes single values in the shared settings store, suspending the caller meanwhile.
 */
#include "StoreHelpers.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

QCoro::Task<std::optional<QString>> readCurrentProjectId() {
    co_return co_await Facilities::settingsStore().read(QStringLiteral("project_id"));
}

// The argument is the value; the key is fixed, matching readCurrentProjectId().
QCoro::Task<> SaveDataByKey(QString projectId) {
    co_await Facilities::settingsStore().write(QStringLiteral("project_id"), projectId);
}

QCoro::Task<> RemoveDataByKey(QString key) {
    co_await Facilities::settingsStore().write(key, std::nullopt);
}
