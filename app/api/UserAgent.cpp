/*
 * The text is put together on the first call and kept, so a later change to its parts does not
 * show.
 */
#include "UserAgent.h"

#include "Urls.h"
#include "facilities/Facilities.h"
#include "facilities/PackageInfo.h"

QString getInfoApp() {
    static const QString text = [] {
        const PackageInfo &info = Facilities::packageInfo();
        return QString(info.appName() + u'/' + info.version() + u'(' + Urls::contactAddress() + u')');
    }();
    return text;
}
