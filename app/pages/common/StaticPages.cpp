#include "StaticPages.h"

#include "NotBuiltPage.h"

QCoro::Task<> openStaticPage(QString pageId) {
    co_await pushNotBuilt(QStringLiteral("StaticPage"), QStringLiteral("Static page %1").arg(pageId),
                          QStringLiteral("StaticPage?id=") + pageId);
}
