/*
 * Keeps the registered raw paths as one JSON text under a single settings key. add() reads the
 * whole list, changes it in memory and writes it back whole; all() hands the same list out as a
 * set, for lookups by exact path.
 */
#include "RegisteredRawFiles.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

namespace {
namespace LORVANS_UNITY_ID {

const QString kKey = QStringLiteral("raw_files");

QStringList parse(const std::optional<QString> &stored) {
    return stored ? RegisteredRawFiles::pathsOf(*stored) : QStringList();
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace RegisteredRawFiles {

QCoro::Task<> add(QStringList paths) {
    SettingsStore &store = Facilities::settingsStore();
    QCoro::Task<std::optional<QString>> reading = store.read(LORVANS_UNITY_ID::kKey);
    QStringList kept = LORVANS_UNITY_ID::parse(co_await reading);
    // A path already kept moves to the end instead of appearing twice, so position tells age and
    // the cut below takes from the front: of 5002 paths the first two go.
    for (const QString &path : std::as_const(paths)) {
        kept.removeAll(path);
        kept.append(path);
    }
    if (kept.size() > kKept)
        kept = kept.mid(kept.size() - kKept);
    QCoro::Task<> writing = store.write(LORVANS_UNITY_ID::kKey, storedText(kept));
    co_await writing;
}

QCoro::Task<QSet<QString>> all() {
    QCoro::Task<std::optional<QString>> reading = Facilities::settingsStore().read(LORVANS_UNITY_ID::kKey);
    const QStringList paths = LORVANS_UNITY_ID::parse(co_await reading);
    co_return QSet<QString>(paths.cbegin(), paths.cend());
}

} // namespace RegisteredRawFiles
