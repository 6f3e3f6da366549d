#pragma once

#include "apicall.h"
#include "userstore.h"

#include <QJsonArray>

#include <cstdint>
#include <optional>

class Database;
class MediaFiles;

// Which ways a list shows. Every list leaves out the ways of deleted accounts.
struct WayFilter {
    // -1: everything; 0: preview-only ways (not for sale); 1: ways on sale.
    int type = -1;
    std::optional<std::int64_t> authorId;
};

struct WayPage {
    QJsonArray tiles;
    std::int64_t pages = 1; // the last page, at least 1
};

// One page of tiles, newest first, as the feed, the channel page and the search show them.
class WayListing {
public:
    static constexpr int kPageSize = 12;

    WayListing(Database &db, const MediaFiles &media)
        : m_db(db)
        , m_media(media) {}

    WayPage page(const WayFilter &filter, const std::optional<UserRecord> &viewer, int page);

    // Reads "page" (default 1) and "type" (default -1) from the query, or the refusal.
    static std::optional<Reply> readPaging(const ApiCall &call, int *page, int *type);

private:
    Database &m_db;
    const MediaFiles &m_media;
};
