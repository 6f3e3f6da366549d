#pragma once
// The static pages' endpoint (see Ways.h for why it lives here).

#include "api/ApiEvent.h"

namespace Endpoints::Pages {

// GET /stpage/get?id=N: one page the server keeps (terms, policy, licence, offer...).
// -> GetStaticPageResponse
ApiGetEvent staticPage(const QString &pageId);

} // namespace Endpoints::Pages
