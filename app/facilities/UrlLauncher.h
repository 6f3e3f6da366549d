#pragma once
// Opens web, e-mail, payment and download links in the system's applications.

#include <QCoro/QCoroTask>
#include <QUrl>

// Addresses come from server answers: only web and mail links reach the desktop, so an
// answer cannot make it open a local file or start a program through a custom scheme.
inline bool isLaunchableUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (((scheme == u"https" || scheme == u"http") && !url.host().isEmpty()) || scheme == u"mailto");
}

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
