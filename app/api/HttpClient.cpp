#include "HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace HttpClient {

QNetworkAccessManager &install()
{
    static QNetworkAccessManager *nam = [] {
        // Qt verifies a server's certificate by default and fails the request when it does
        // not check out. Touching the TLS configuration here would load the system's
        // certificates at start-up, before any request needs them.
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *nam;
}

QNetworkAccessManager &manager()
{
    return install();
}

} // namespace HttpClient
