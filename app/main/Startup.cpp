#include "Startup.h"

#include "ErrorHandler.h"
#include "LocaleProvider.h"
#include "Main.h"
#include "api/HttpClient.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "generated/S.h"

#include <QPointer>
#include <exception>

QCoro::Task<> runStartup(Main *root, QString initialLocation) {
    QPointer<Main> guard(root);
    // 1. Lookups speak Russian until a locale is loaded.
    S::setDefaultLocale(QStringLiteral("ru"));
    // 2. The video facility must be there before any player is made.
    if (!Facilities::videoPlayerFactory())
        qCWarning(lcMain, "video player facility missing: previews will not play");
    // 3. The one HTTP client, verifying certificates.
    HttpClient::install();
    // 4. First reads of the store; their values are not used, a store failure is not fatal.
    try {
        co_await Facilities::settingsStore().read(QStringLiteral("token"));
        co_await Facilities::settingsStore().read(QStringLiteral("read_rules"));
    } catch (const std::exception &e) {
        qCWarning(lcMain, "settings store: %s", e.what());
    }
    // 5. The stored language holds from the first screen on, whichever screen that is (a
    // link may open a way page directly, which never builds the feed that would apply it).
    co_await LocaleProvider::shared().loadLocale();
    // 6.
    installErrorHandler();
    // 7.
    if (guard)
        co_await guard->start(initialLocation);
}
