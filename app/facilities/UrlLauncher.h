#pragma once
// Opens web, e-mail, payment and download links in the system's applications.

#include <QCoro/QCoroTask>
#include <QUrl>

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
