#include "Startup.h"

#include "AfterFirstPaint.h"
#include "ErrorHandler.h"
#include "LocaleProvider.h"
#include "Main.h"
#include "api/HttpClient.h"
#include "common/Log.h"
#include "common/WhileAlive.h"
#include "common/WorkerThreads.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "generated/S.h"

#include <exception>

namespace {

void warnStoreFailed(const std::exception &e) {
    qCWarning(lcMain, "settings store: %s", e.what());
}

// The first read of the vault may start a session bus and activate the keyring daemon
// (and a locked keyring asks for its password): the window does not wait for that.
QCoro::Task<> readTokenOnce() {
    try {
        co_await Facilities::settingsStore().read(QStringLiteral("token"));
    } catch (const std::exception &e) {
        warnStoreFailed(e);
    }
}

// Steps 4 and 5: the first read of the store, then the stored language.
QCoro::Task<> readStoreAndLocale() {
    try {
        co_await Facilities::settingsStore().read(QStringLiteral("read_rules"));
    } catch (const std::exception &e) {
        warnStoreFailed(e);
    }
    // The stored language holds from the first screen on, whichever screen that is (a
    // link may open a way page directly, which never builds the feed that would apply it).
    co_await LocaleProvider::shared().loadLocale();
}

} // namespace

QCoro::Task<> runStartup(Main *root, QString initialLocation) {
    // 1. Lookups speak Russian until a locale is loaded.
    S::setDefaultLocale(QStringLiteral("ru"));
    // 2. The video facility must be there before any player is made.
    if (!Facilities::videoPlayerFactory())
        qCWarning(lcMain, "video player facility missing: previews will not play");
    // Before any background work: the shared pool fits the cores the process may use.
    WorkerThreads::fitToCores();
    // 3. The one HTTP client, verifying certificates.
    HttpClient::install();
    // 4. First reads of the store; their values are not used, a store failure is not fatal.
    // The token's read waits for the first frame (see readTokenOnce).
    if (root)
        new AfterFirstPaint(root, [] { readTokenOnce(); });
    // 5. (with 4, in readStoreAndLocale)
    const bool rootLives = co_await whileAlive(root, readStoreAndLocale());
    // 6.
    installErrorHandler();
    // 7.
    if (rootLives) {
        // Named, not a temporary in the co_await: GCC 12 never frees such a task's frame.
        QCoro::Task<> starting = root->start(initialLocation);
        co_await starting;
    }
}
