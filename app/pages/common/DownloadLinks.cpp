/*
 * Turns a fixed table of links into a centred row of icon buttons, each opening its address
 * through the application's URL launcher. The constructor makes the buttons and then calls
 * rebuild, which finds them again among the children and names them in the current language. The
 * object names tie the two together: one changed in links() must be changed in rebuild's platform
 * list too, or its button is spoken of as the web site.
 */
#include "DownloadLinks.h"

#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "theme/AppBar.h"

#include <QHBoxLayout>
#include <QToolButton>

QList<DownloadLinks::Link> DownloadLinks::links() {
    return {
        {QStringLiteral("desktop_mac"), QStringLiteral("downloadArchive"),
         QUrl(QStringLiteral(LORVANS_DOWNLOAD_ARCHIVE))},
        {QStringLiteral("desktop_windows"), QStringLiteral("downloadWindows"),
         QUrl(QStringLiteral(LORVANS_DOWNLOAD_WINDOWS))},
        {QStringLiteral("devices"), QStringLiteral("downloadSite"),
         QUrl(QStringLiteral(LORVANS_DOWNLOAD_SITE))},
        {QStringLiteral("android"), QStringLiteral("downloadAndroid"),
         QUrl(QStringLiteral(LORVANS_DOWNLOAD_ANDROID))},
        {QStringLiteral("phone_iphone"), QStringLiteral("downloadIos"),
         QUrl(QStringLiteral(LORVANS_DOWNLOAD_IOS))},
    };
}

DownloadLinks::DownloadLinks(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("downloadLinks"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    for (const Link &link : links()) {
        QToolButton *button = AppBar::iconButton(link.icon, link.objectName, link.url.host(), 25, this);
        button->setFixedWidth(50);
        // Copied so that the click handler holds its own address; link refers into a list that is
        // gone once the loop ends.
        const QUrl url = link.url;
        connect(button, &QToolButton::clicked, this, [url] { Facilities::urlLauncher().launch(url); });
        row->addWidget(button);
    }
    row->addStretch();
    // Comes last, since it works on the buttons that are children by now.
    rebuild();
}

void DownloadLinks::rebuild() {
    // Each is said as what it offers; the address stays the tip.
    const S &s = S::of(this);
    const QList<std::pair<const char *, const char *>> platforms{{"downloadArchive", "macOS"},
                                                                 {"downloadWindows", "Windows"},
                                                                 {"downloadAndroid", "Android"},
                                                                 {"downloadIos", "iOS"}};
    for (QToolButton *button : findChildren<QToolButton *>()) {
        // The web site's wording is the fallback, kept by downloadSite because it has no entry in
        // the list above. For downloadWindows the second entry matches and the name is made for
        // Windows instead.
        QString name = s.a11y_download_site();
        for (const auto &[objectName, platform] : platforms) {
            if (button->objectName() == QLatin1String(objectName))
                name = s.a11y_download_for(QLatin1String(platform));
        }
        AppBar::setSpokenName(button, name);
    }
}
