/*
 * Hands links to the desktop's own handler once isLaunchableUrl accepts them. A refused link gives
 * false and a log line with just its scheme; otherwise the result is what openUrl reports.
 */
#include "facilities/UrlLauncher.h"
#include "host_log.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <QDesktopServices>

namespace {
class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override {
        if (!isLaunchableUrl(url)) {
            qCWarning(lcHost, "refusing to open a link of scheme \"%s\"", qUtf8Printable(url.scheme()));
            co_return false;
        }
        co_return QDesktopServices::openUrl(url);
    }
};
} // namespace

void UrlLauncherPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<UrlLauncher>("UrlLauncher", new DesktopUrlLauncher);
}
