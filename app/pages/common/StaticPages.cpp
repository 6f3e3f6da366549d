/*
 * Puts a new static page on the router's screen stack, or does nothing without a router.
 */
#include "StaticPages.h"

#include "main/Router.h"
#include "pages/static/StaticPage.h"

QCoro::Task<> openStaticPage(QString pageId) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    co_await router->pushScreen(new StaticPage(pageId), QStringLiteral("StaticPage?id=") + pageId);
}
