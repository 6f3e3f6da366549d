#pragma once

#include <QString>

#include <optional>
#include <string>

// The media folder (posters, previews, raw files) and the public addresses of its files.
// Files are stored by relative paths such as "posters/poster-01-500.webp". Raw files live at
// "raw/<uuid of the raw file>" and are never served under /media/: only a buyer's download
// address reaches them.
class MediaFiles {
public:
    explicit MediaFiles(const QString &directory)
        : m_directory(directory) {}

    const QString &directory() const { return m_directory; }
    QString path(const QString &relative) const { return m_directory + u'/' + relative; }

    // Set once, before serving, to the origin clients reach the emulator at.
    void setOrigin(const QString &origin) { m_origin = origin; }
    const QString &origin() const { return m_origin; }
    QString url(const QString &relative) const;

    // The file a request path below /media/ names, if it is a plain relative path to an existing
    // regular file inside the folder; "..", absolute paths, odd characters and the raw files are
    // refused.
    std::optional<QString> resolve(const std::string &relative) const;

    // Where the content of the raw file with this uuid is kept; nothing for a text that is not a
    // plain uuid, so no stored value can lead elsewhere.
    std::optional<QString> rawPath(const QString &uuid) const;

    static const char *contentType(const QString &fileName);

private:
    QString m_directory;
    QString m_origin;
};
