#include "Pages.h"

namespace Endpoints::Pages {

ApiGetEvent staticPage(const QString &pageId) {
    return ApiGetEvent(QStringLiteral("/stpage/get"), {{QStringLiteral("id"), pageId}});
}

} // namespace Endpoints::Pages
