#include "HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSslConfiguration>

namespace HttpClient {

QNetworkAccessManager &install()
{
    static QNetworkAccessManager *nam = [] {
        // Strict peer verification; a certificate that fails it fails the request.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        QSslConfiguration::setDefaultConfiguration(tls);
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
