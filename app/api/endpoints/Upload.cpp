#include "Upload.h"

#include "records/WayUploadRequest.h"

namespace Endpoints::Upload {

ApiGetEvent formats() {
    return ApiGetEvent(QStringLiteral("/way/add")).reads<WayUploadRequest>();
}

ApiPostEvent createWay(const QJsonObject &body, const QStringList &keyOrder) {
    return ApiPostEvent(QStringLiteral("/way/add"), body).inOrder(keyOrder).reads<WayUploadRequest>();
}

} // namespace Endpoints::Upload
