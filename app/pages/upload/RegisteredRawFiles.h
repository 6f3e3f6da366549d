#pragma once
// The raw files this client registered for a later upload, kept per user in the settings
// store. The raw upload sends only these: the paths in the server's list of waiting files
// come from outside, and a path the client never registered (another program's file, a
// key, a document) is never read and sent, whatever the server names.

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>

namespace RegisteredRawFiles {

// Remembers the paths, exactly as they are sent to the server.
QCoro::Task<> add(QStringList paths);
QCoro::Task<QSet<QString>> all();

// At most this many are kept, the oldest forgotten first.
constexpr int kKept = 5000;

// The stored entry's paths: the non-empty texts of its JSON array, in order; nothing of an
// entry that is not one (the settings file is outside input). RegisteredRawFilesText.cpp.
QStringList pathsOf(const QString &stored);
QString storedText(const QStringList &paths);

} // namespace RegisteredRawFiles
