#include "WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>
#include <map>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace WorkingFolder {

namespace {

const QString kClaimPrefix = QStringLiteral(".run-");

struct Claims {
    QMutex mutex;
    // Folder (clean path) -> this process's lock inside it, held until the process ends.
    std::map<QString, std::unique_ptr<QLockFile>> locks;

    ~Claims() {
        // A folder removed under a claim (a test's temporary one) has nothing to unlock.
        static auto *gone = new std::vector<QLockFile *>;
        for (auto &entry : locks)
            if (!QFileInfo::exists(entry.second->fileName()))
                gone->push_back(entry.second.release());
    }
};

Claims &claims() {
    static Claims shared;
    return shared;
}

bool claimLocked(Claims &all, const QString &clean) {
    if (all.locks.count(clean))
        return false;
    auto lock = std::make_unique<QLockFile>(clean + u'/' + kClaimPrefix +
                                            QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                            QStringLiteral(".lock"));
    // Stale only when its process is gone, however old it is: a long upload keeps it.
    lock->setStaleLockTime(0);
    lock->tryLock(0);
    all.locks.emplace(clean, std::move(lock));
    return true;
}

// True when another living process holds a claim on the folder; stale claims are removed.
bool claimedByOthers(const QDir &dir, const QString &own) {
    const QStringList names = dir.entryList({kClaimPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!name.endsWith(QStringLiteral(".lock")) || path == own)
            continue;
        QLockFile other(path);
        other.setStaleLockTime(0);
        if (other.tryLock(0))
            other.unlock(); // its process is gone: the claim goes
        else if (other.error() == QLockFile::LockFailedError)
            return true;
    }
    return false;
}

} // namespace

QString path() {
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#ifdef Q_OS_WIN
    return temp + QStringLiteral("/lorvans/");
#else
    return temp + QStringLiteral("/lorvans-") + QString::number(::geteuid()) + u'/';
#endif
}

Result<QString, MediaToolError> ensure(const QString &folder) {
    const auto refused = [&](const QString &why) {
        return Unexpected(
            MediaToolError{MediaToolError::Kind::WorkFolder, QDir::toNativeSeparators(folder), 0, why});
    };
    const QString clean = QDir::cleanPath(folder);
    QFileInfo info(clean);
    if (!info.exists() && !info.isSymLink()) {
        const QFileInfo parent(info.absolutePath());
        if (!QDir().mkpath(parent.absoluteFilePath()))
            return refused(QStringLiteral("cannot make its parent folder"));
        // Made owner-only at once: no moment in which others could look in.
        if (!QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo::exists(clean))
            return refused(QStringLiteral("cannot make the folder"));
    }
    info = QFileInfo(clean);
    if (info.isSymLink() || !info.isDir())
        return refused(QStringLiteral("a link or a file stands in its place"));
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::geteuid())
        return refused(QStringLiteral("it belongs to another user"));
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if ((info.permissions() & ~(ownerOnly | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)) != 0 &&
        !QFile::setPermissions(clean, ownerOnly))
        return refused(QStringLiteral("its permissions cannot be narrowed"));
#endif
    claim(clean);
    return folder;
}

bool claim(const QString &folder) {
    Claims &all = claims();
    QMutexLocker locker(&all.mutex);
    return claimLocked(all, QDir::cleanPath(folder));
}

int sweep(const QString &folder) {
    const QString clean = QDir::cleanPath(folder);
    const QFileInfo info(clean);
    if (info.isSymLink() || !info.isDir())
        return 0;
    Claims &all = claims();
    QMutexLocker locker(&all.mutex);
    // Claimed first, so an instance starting at the same moment sees this one.
    if (!claimLocked(all, clean))
        return 0;
    const QDir dir(clean);
    if (claimedByOthers(dir, all.locks.at(clean)->fileName()))
        return 0;
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(kClaimPrefix))
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace WorkingFolder
