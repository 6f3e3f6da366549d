#include "facilities/FileExplorer.h"
#include "facilities/UrlLauncher.h"
#include "host_log.h"
#include "platform.h"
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

// The folder goes to the file manager as a path of its own, never through a shell.
class SystemFileExplorer final : public FileExplorer {
public:
    QCoro::Task<QString> openFolder(QString folder) override {
        co_return QString::fromStdString(platform::openFolder(folder.toStdString()));
    }
};
} // namespace

void UrlLauncherPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<UrlLauncher>("UrlLauncher", new DesktopUrlLauncher);
    // Opening a file's folder is the launcher's as well, so the host keeps its seven plug-ins.
    registrar.addFacility<FileExplorer>("FileExplorer", new SystemFileExplorer);
}
