#include "WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace WorkingFolder {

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
    return folder;
}

} // namespace WorkingFolder
