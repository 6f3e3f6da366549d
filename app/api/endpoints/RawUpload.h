#pragma once
// The raw upload's endpoints that go through the request machines (the file contents
// themselves go through ChunkTransfer on /way/raw-upload/).

#include "api/ApiEvent.h"

namespace Endpoints::RawUpload {

// GET /way/raw-upload-list/: the author's ways whose raw files wait. -> RawUploadList
ApiGetEvent list();
// POST /way/all-raw-upload/ {}: the next way of the run through all ways, with how many
// remain after it (`info`); read by the caller.
ApiPostEvent next();

} // namespace Endpoints::RawUpload
