/*
 * Pushes a StaticPage for the id onto the router and completes when that push does; without a
 * router, at once.
 */
#include "StaticPages.h"

#include "main/Router.h"
#include "pages/static/StaticPage.h"

QCoro::Task<> openStaticPage(QString pageId) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString routeName = QStringLiteral("StaticPage?id=") + pageId;
    QCoro::Task<QVariant> pushing = router->pushScreen(new StaticPage(pageId), routeName);
    co_await pushing;
}
