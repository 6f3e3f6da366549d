// POSIX meaning of the host's platform calls: a program started from a terminal
// already writes to it, there is no COM, arguments arrive as bytes, and the
// title bar belongs to the window manager.
#include "platform.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <cmath>

namespace platform {

void attachConsole() {}
bool initializeCom() {
    return true;
}
void uninitializeCom() {}

std::vector<std::string> entryArguments(int argc, char **argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] ? argv[i] : "";
        args.emplace_back(isValidUtf8(a) ? std::string(a) : std::string());
    }
    return args;
}

int monitorDpi(int x, int y) {
    QScreen *screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Qt already scales by the device pixel ratio; report it as DPI.
    return screen ? int(std::lround(screen->devicePixelRatio() * 96.0)) : 96;
}

std::optional<bool> appsUseLightTheme() {
    return std::nullopt;
}
void applyTitleBarTheme(NativeWindow) {}

std::string openFolder(const std::string &folderUtf8) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folderUtf8))))
        return {};
    return "no file manager took the folder";
}
void enableNonClientDpiScaling(NativeWindow) {}

} // namespace platform
