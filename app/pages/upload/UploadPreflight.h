#pragma once
// Checks the files an author chose before anything is created on the server: each is
// there, readable and not empty, its extension is one the server takes, and where a video
// is expected the media tools find a video stream and its length. A file that fails is
// named in the text; the upload is then not started, so no way is left half made on the
// server. Files are only opened and probed, never read whole.

#include "records/WayUploadRequest.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class CustomFFmpegCli;

namespace UploadPreflight {

// Empty when every file may go; otherwise the first problem, for the user. The preview
// is checked first, then the raw files in their order (a file named twice is probed once).
QCoro::Task<QString> check(QString preview, QStringList raws, WayUploadRequest formats,
                           CustomFFmpegCli *runner);

} // namespace UploadPreflight
