#include "HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace HttpClient {

namespace {
QPointer<QNetworkAccessManager> &installed() {
    static QPointer<QNetworkAccessManager> nam;
    return nam;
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
        return m;
    }();
    return *nam;
}

QNetworkAccessManager &manager() {
    return install();
}

void closeConnections() {
    if (QNetworkAccessManager *nam = installed())
        nam->clearConnectionCache();
}

} // namespace HttpClient
