#pragma once
// The folder the media tools write their working files into: the converted preview, the
// poster and the watermark copy. It lies in the per-user temporary folder under a name of
// the application's own: "lorvans" on Windows, whose temporary folder is the user's;
// "lorvans-<user id>" elsewhere, where the temporary folder is shared by every user.

#include "common/Result.h"
#include "mediatools/MediaStatus.h"

#include <QString>

namespace WorkingFolder {

// The folder's path with a "/" at its end; it may not exist yet.
QString path();

// Makes folder (with its parents) when it is missing: only its owner may enter it. A
// folder of that name that is not a folder of this user's, or a link, is refused, so
// nobody else can put files where the tools read or write. Returns folder.
Result<QString, MediaToolError> ensure(const QString &folder);

} // namespace WorkingFolder
