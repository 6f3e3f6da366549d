#include "HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QStandardPaths>

namespace HttpClient {

namespace {
QPointer<QNetworkAccessManager> &installed() {
    static QPointer<QNetworkAccessManager> nam;
    return nam;
}
QPointer<QNetworkAccessManager> &cachingInstalled() {
    static QPointer<QNetworkAccessManager> nam;
    return nam;
}
constexpr qint64 kDiskCacheBytes = 100ll * 1024 * 1024;

// A client's HTTP thread that still runs while the application object is torn down can
// deliver an event just as the object stops being there, and crash. Post routines run
// while it still exists, also where nobody calls closeConnections() (tests).
void endThreadsBeforeTheApplication() {
    static bool added = false;
    if (!added && QCoreApplication::instance()) {
        qAddPostRoutine(&closeConnections);
        added = true;
    }
}
} // namespace

QNetworkAccessManager &install() {
    static QNetworkAccessManager *nam = [] {
        // Qt verifies a server's certificate by default and fails the request when it does
        // not check out. Touching the TLS configuration here would load the system's
        // certificates at start-up, before any request needs them.
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        installed() = m;
        endThreadsBeforeTheApplication();
        return m;
    }();
    return *nam;
}

QNetworkAccessManager &manager() {
    return install();
}

QNetworkAccessManager &cachingManager() {
    static QNetworkAccessManager *nam = [] {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!base.isEmpty()) {
            auto *cache = new QNetworkDiskCache(m);
            cache->setCacheDirectory(base + QStringLiteral("/http"));
            cache->setMaximumCacheSize(kDiskCacheBytes);
            m->setCache(cache);
        }
        cachingInstalled() = m;
        endThreadsBeforeTheApplication();
        return m;
    }();
    return *nam;
}

void closeConnections() {
    if (QNetworkAccessManager *nam = installed())
        nam->clearConnectionCache();
    if (QNetworkAccessManager *nam = cachingInstalled())
        nam->clearConnectionCache();
}

} // namespace HttpClient
