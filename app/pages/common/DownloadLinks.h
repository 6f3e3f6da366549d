#pragma once
// The row of client download links under the sign-in form and the profile menu:
// archive build, Windows installer, web site, Android and iOS store pages. The
// addresses are build configuration (LORVANS_DOWNLOAD_* in app/CMakeLists.txt).

#include <QUrl>
#include <QWidget>

class DownloadLinks : public QWidget {
    Q_OBJECT
public:
    struct Link {
        QString icon;
        QString objectName;
        QUrl url;
    };
    // In the order shown.
    static QList<Link> links();

    explicit DownloadLinks(QWidget *parent = nullptr);
    // The buttons' spoken names, in the current language.
    void rebuild();
};
