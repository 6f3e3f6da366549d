#pragma once
// Publishing's endpoints that go through the request machines (the file transfers
// themselves are ChunkTransfer's).

#include "api/ApiEvent.h"

namespace Endpoints::Upload {

// GET /way/add: the file extensions the server takes. -> WayUploadRequest
ApiGetEvent formats();
// POST /way/add with the upload form's body, keys in the form's order. -> WayUploadRequest
ApiPostEvent createWay(const QJsonObject &body, const QStringList &keyOrder);

} // namespace Endpoints::Upload
