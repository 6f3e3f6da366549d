/*
 * Builds the two raw upload requests; only the list names a record for its answer.
 */
#include "RawUpload.h"

#include "records/RawItem.h"

namespace Endpoints::RawUpload {

ApiGetEvent list() {
    return ApiGetEvent(QStringLiteral("/way/raw-upload-list/")).reads<RawUploadList>();
}

ApiPostEvent next() {
    return ApiPostEvent(QStringLiteral("/way/all-raw-upload/"), QJsonObject());
}

} // namespace Endpoints::RawUpload
