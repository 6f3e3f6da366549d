#include "RegisteredRawFiles.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
namespace LORVANS_UNITY_ID {

const QString kKey = QStringLiteral("raw_files");

QStringList parse(const std::optional<QString> &stored) {
    QStringList paths;
    if (!stored)
        return paths;
    for (const QJsonValue &v : QJsonDocument::fromJson(stored->toUtf8()).array())
        if (v.isString() && !v.toString().isEmpty())
            paths << v.toString();
    return paths;
}

QString serialised(const QStringList &paths) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace RegisteredRawFiles {

QCoro::Task<> add(QStringList paths) {
    SettingsStore &store = Facilities::settingsStore();
    QCoro::Task<std::optional<QString>> reading = store.read(LORVANS_UNITY_ID::kKey);
    QStringList kept = LORVANS_UNITY_ID::parse(co_await reading);
    for (const QString &path : std::as_const(paths)) {
        kept.removeAll(path);
        kept.append(path);
    }
    if (kept.size() > kKept)
        kept = kept.mid(kept.size() - kKept);
    QCoro::Task<> writing = store.write(LORVANS_UNITY_ID::kKey, LORVANS_UNITY_ID::serialised(kept));
    co_await writing;
}

QCoro::Task<QSet<QString>> all() {
    QCoro::Task<std::optional<QString>> reading = Facilities::settingsStore().read(LORVANS_UNITY_ID::kKey);
    const QStringList paths = LORVANS_UNITY_ID::parse(co_await reading);
    co_return QSet<QString>(paths.cbegin(), paths.cend());
}

} // namespace RegisteredRawFiles
