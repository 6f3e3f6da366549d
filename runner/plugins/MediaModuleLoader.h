#pragma once
// Loads the media module once, on first use, and resolves its entry points.
// Where it lies: LORVANS_MEDIA_MODULE when set, else the data folder next to the
// program (data/lorvans_media.so, data/lorvans_media.dll).

#include <QFunctionPointer>
#include <QString>

namespace MediaModuleLoader {

QString modulePath();
// The entry point, or null (with one warning per run) when the module cannot be loaded.
QFunctionPointer resolve(const char *symbol);
// Whether the module is loaded now (for tests).
bool isLoaded();

} // namespace MediaModuleLoader
