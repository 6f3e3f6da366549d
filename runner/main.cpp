// lorvans: the window host. Creates the main window, runs the application
// library inside it and returns 0 after a normal close, 1 when the window or the
// engine view cannot be created.

#include "engine_client.h"
#include "engine_window.h"
#include "host_log.h"
#include "platform.h"
#include "version.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv) {
    platform::attachConsole();
    platform::initializeCom();
    // Console lines read as the product prints them; QT_MESSAGE_PATTERN can add the category.
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern(QStringLiteral("%{message}"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(LORVANS_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(LORVANS_VERSION_TEXT));
    // The installed menu entry's name: desktops match the window to it (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(LORVANS_DESKTOP_ID));
    QApplication::setQuitOnLastWindowClosed(false); // the window decides, by its quit-on-close flag

    EngineProject project(QStringLiteral("data"));
    project.setEntryArguments(platform::entryArguments(argc, argv));

    EngineClient client(project);
    LorvansEngine *engine = client.createEngine();
    if (!engine) {
        const QString why = client.errorString().isEmpty() ? QStringLiteral("the engine could not be created")
                                                           : client.errorString();
        qCCritical(lcHost, "lorvans: %s", qUtf8Printable(why));
        return 1;
    }

    auto window = std::make_unique<EngineWindow>(client, engine);
    if (!window->createMain()) {
        qCCritical(lcHost, "lorvans: the main window could not be created");
        window.reset();
        return 1;
    }
    window->setQuitOnClose(true);
    const int code = app.exec(); // 0 after a normal close
    platform::uninitializeCom();
    window.reset();
    // The window's going leaves calls queued (the answers its navigation owes its pushers):
    // they run before the program ends, so that nothing they hold is left.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
