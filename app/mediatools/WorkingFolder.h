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

// Marks folder as in use by this process until it ends (a lock file inside it that names
// the process); ensure() does it for every folder it accepts. Another run's sweep leaves a
// claimed folder alone. False when this process had claimed it already.
bool claim(const QString &folder);

// At start-up: removes the working files a run that ended without cleaning up (a crash)
// left in folder. Only when no living process has claimed the folder (another instance's
// job keeps its files) and this process has not used it yet (its own jobs keep theirs);
// claims it either way. Returns the number of files removed.
int sweep(const QString &folder);

} // namespace WorkingFolder
