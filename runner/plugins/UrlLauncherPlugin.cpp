#include "facilities/UrlLauncher.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <QDesktopServices>
#include <cstdio>

namespace {
// Addresses come from the server; only web and mail links are handed to the
// system, so an answer cannot make the desktop open a local file or program.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override
    {
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"https" && scheme != u"http" && scheme != u"mailto")) {
            std::fprintf(stderr, "refusing to open a link of scheme \"%s\"\n", qUtf8Printable(scheme));
            co_return false;
        }
        co_return QDesktopServices::openUrl(url);
    }
};
} // namespace

void UrlLauncherPluginRegisterWithRegistrar(const PluginRegistrar &registrar)
{
    registrar.addFacility<UrlLauncher>("UrlLauncher", new DesktopUrlLauncher);
}
