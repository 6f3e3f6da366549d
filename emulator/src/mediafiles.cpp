/*
 * Maps names to files in the media folder and to their public addresses. resolve() takes a request
 * path and checks it first as text, then against the file system, while rawPath() checks only the
 * text and may name a file that does not exist. url() needs setOrigin() to have been called before
 * it.
 */
#include "mediafiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

QString MediaFiles::url(const QString &relative) const {
    return m_origin + u"/media/"_s + relative;
}

std::optional<QString> MediaFiles::resolve(const std::string &relative) const {
    const QString text = QString::fromUtf8(relative.data(), qsizetype(relative.size()));
    const QStringList segments = text.split(u'/');
    // A leading slash or a doubled one yields an empty segment, which the loop below refuses.
    if (segments.first() == u"raw")
        return std::nullopt;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return std::nullopt;
        for (QChar c : segment) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                 (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
            if (!allowed)
                return std::nullopt;
        }
    }
    const QFileInfo file(path(segments.join(u'/')));
    // Symbolic links could lead out of the folder; the emulator never makes any.
    if (!file.isFile() || file.isSymLink())
        return std::nullopt;
    // isSymLink() looks only at the last component; comparing canonical paths also catches a
    // linked folder on the way. The added slash keeps a sibling such as "media2" from passing as
    // "media", and an empty root would otherwise let every absolute path match.
    const QString root = QDir(m_directory).canonicalPath();
    const QString canonical = file.canonicalFilePath();
    if (root.isEmpty() || !canonical.startsWith(root + u'/'))
        return std::nullopt;
    return canonical;
}

std::optional<QString> MediaFiles::rawPath(const QString &uuid) const {
    if (uuid.isEmpty() || uuid.size() > 64)
        return std::nullopt;
    for (QChar c : uuid) {
        const bool allowed =
            (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || (c >= u'0' && c <= u'9') || c == u'-';
        if (!allowed)
            return std::nullopt;
    }
    return path(u"raw/"_s + uuid);
}

// Goes by the last suffix in any letter case; raw files, named by uuid without a suffix, get the
// general binary type.
const char *MediaFiles::contentType(const QString &fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"webm")
        return "video/webm";
    if (suffix == u"mp4")
        return "video/mp4";
    if (suffix == u"webp")
        return "image/webp";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"gpx")
        return "application/gpx+xml";
    return "application/octet-stream";
}
