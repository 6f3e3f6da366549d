#pragma once
// Publishing's endpoints that go through the request machines (the file transfers
// themselves are ChunkTransfer's).

#include "api/ApiEvent.h"

namespace Endpoints::Upload {

// GET /way/add: the file extensions the server takes. -> WayUploadRequest
ApiGetEvent formats();
// POST /way/add with the upload form's body, keys in the form's order. -> WayUploadRequest
ApiPostEvent createWay(const QJsonObject &body, const QStringList &keyOrder);

// GET /way/change?way_uuid=<id>: the editable values of one of the author's ways; the id
// goes as one percent-encoded query value. -> ChangeModel
ApiGetEvent changeValues(const QString &wayUuid);
// POST /way/change with the edit form's body, keys in the form's order, and `uuid` last.
// -> ChangeSaveAnswer
ApiPostEvent saveChange(QJsonObject body, QStringList keyOrder, const QString &uuid);

} // namespace Endpoints::Upload
