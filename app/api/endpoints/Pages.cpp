/*
 * Only describes the request for a static page: the id is passed on as given, and sending is left
 * to the caller.
 */
#include "Pages.h"

#include "records/StaticPageData.h"

namespace Endpoints::Pages {

ApiGetEvent staticPage(const QString &pageId) {
    return ApiGetEvent(QStringLiteral("/stpage/get"), {{QStringLiteral("id"), pageId}})
        .reads<GetStaticPageResponse>();
}

} // namespace Endpoints::Pages
