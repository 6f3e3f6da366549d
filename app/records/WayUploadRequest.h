#pragma once
// The answer of /way/add: for the GET, the file extensions the server takes; for the POST,
// the new way's identifier, or false with the reason in `info`.

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class WayUploadRequest {
public:
    static Result<WayUploadRequest, RecordError> fromJson(const QJsonObject &json);

    // The new way's identifier; none when the server did not create it (`data` false).
    std::optional<QString> wayId() const { return m_wayId; }
    QString info() const { return m_info; }
    // Extensions as the server writes them, compared with a file's as they stand (case kept).
    QStringList imageFormats() const { return m_imageFormats; }
    QStringList videoFormats() const { return m_videoFormats; }
    QStringList allFormats() const { return m_allFormats; }

private:
    std::optional<QString> m_wayId;
    QString m_info;
    QStringList m_imageFormats;
    QStringList m_videoFormats;
    QStringList m_allFormats;
};
