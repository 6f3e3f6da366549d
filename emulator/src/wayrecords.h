#pragma once

#include "userstore.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

class ApiCall;
class Database;
class MediaFiles;
struct Reply;

// The way whose uuid the request body carries under key, unless it is gone (unknown, its author
// deleted, or not published yet and the viewer not its author); otherwise nothing, with *refused set to the
// answer: 400 when the key holds no text, 404 when there is no such way.
std::optional<std::int64_t> liveWayFromBody(ApiCall &call, const QString &key, Reply *refused);

// Writes ways in the shapes the client reads: the tile of a list and the full record of the way
// page, each with the viewer's own state (bought or not). Callers hold the database lock.
class WayRecords {
public:
    WayRecords(Database &db, const MediaFiles &media)
        : m_db(db)
        , m_media(media) {}

    static QJsonObject tag(int kind, const QString &name);

    std::optional<std::int64_t> idOf(const QString &uuid);
    QJsonObject tile(std::int64_t wayId, const std::optional<UserRecord> &viewer);
    // The way as the way page shows it; raw files and the private comment only for its author.
    std::optional<QJsonObject> full(std::int64_t wayId, const std::optional<UserRecord> &viewer);
    std::optional<std::int64_t> authorOf(std::int64_t wayId);
    bool authorDeleted(std::int64_t wayId);
    bool purchased(std::int64_t wayId, const std::optional<UserRecord> &viewer);
    // A new way whose preview and poster are not in yet is its author's alone.
    bool unpublishedFor(std::int64_t wayId, const std::optional<UserRecord> &viewer);

private:
    QJsonObject poster500(const QString &poster500, const QString &poster32) const;

    Database &m_db;
    const MediaFiles &m_media;
};
