/*
 * Finds, loads and queries one shared library, held in a function-local static. Callers go through
 * resolve, which loads on demand; isLoaded looks at the state without starting a load.
 */
#include "MediaModuleLoader.h"
#include "host_log.h"

#include <QCoreApplication>
#include <QLibrary>

namespace MediaModuleLoader {

namespace {

QLibrary &library() {
    static QLibrary lib;
    return lib;
}

} // namespace

QString modulePath() {
    const QString fromEnv = qEnvironmentVariable("LORVANS_MEDIA_MODULE");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("lorvans_media.dll");
#else
    const QString name = QStringLiteral("lorvans_media.so");
#endif
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name;
}

QFunctionPointer resolve(const char *symbol) {
    static bool warned = false;
    QLibrary &lib = library();
    // A failed load is tried again on the next call, with the path worked out afresh; only the
    // warning is limited to one.
    if (!lib.isLoaded()) {
        lib.setFileName(modulePath());
        if (!lib.load()) {
            if (!warned)
                qCWarning(lcHost, "media module not loaded, previews will not play: %s",
                          qPrintable(lib.errorString()));
            warned = true;
            return nullptr;
        }
    }
    return lib.resolve(symbol);
}

bool isLoaded() {
    return library().isLoaded();
}

} // namespace MediaModuleLoader
