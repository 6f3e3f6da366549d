/*
 * Builds the publishing events: each function pairs a path with its query or body and the record
 * type its answer is read into, and returns the event.
 */
#include "Upload.h"

#include "records/ChangeModel.h"
#include "records/WayUploadRequest.h"

namespace Endpoints::Upload {

ApiGetEvent formats() {
    return ApiGetEvent(QStringLiteral("/way/add")).reads<WayUploadRequest>();
}

ApiPostEvent createWay(const QJsonObject &body, const QStringList &keyOrder) {
    return ApiPostEvent(QStringLiteral("/way/add"), body).inOrder(keyOrder).reads<WayUploadRequest>();
}

ApiGetEvent changeValues(const QString &wayUuid) {
    return ApiGetEvent(QStringLiteral("/way/change"), {{QStringLiteral("way_uuid"), wayUuid}})
        .reads<ChangeModel>();
}

ApiPostEvent saveChange(QJsonObject body, QStringList keyOrder, const QString &uuid) {
    const QString key = QStringLiteral("uuid");
    // Removing first keeps the key listed once: [uuid, name] becomes [name, uuid].
    keyOrder.removeAll(key);
    keyOrder.append(key);
    // Replaces any uuid already in the body, so the argument wins.
    body.insert(key, uuid);
    return ApiPostEvent(QStringLiteral("/way/change"), body).inOrder(keyOrder).reads<ChangeSaveAnswer>();
}

} // namespace Endpoints::Upload
