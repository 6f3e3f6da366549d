#pragma once

#include "apicall.h"
#include "userstore.h"

#include <QJsonArray>

#include <cstdint>
#include <optional>
#include <vector>

class Database;
class MediaFiles;

// Which ways a list shows. Every list leaves out the ways of deleted accounts, and new ways whose
// preview and poster are not in yet.
struct WayFilter {
    // -1: everything; 0: preview-only ways (not for sale); 1: ways on sale.
    int type = -1;
    std::optional<std::int64_t> authorId;
    // Words that must all occur, without regard to case, in the street, the task, the remarks or a
    // tag (a tag of the fixed vocabularies also in the other interface language).
    QString text;
    // Leaves out what this viewer hid (single ways and whole authors), never the viewer's own ways.
    std::optional<std::int64_t> viewerId;
};

struct WayPage {
    QJsonArray tiles;
    std::int64_t pages = 1; // the last page, at least 1
};

struct MapArea {
    double lat = 0;
    double lng = 0;
    double radiusKm = 0;
};

// The lists of ways, newest first: the feed, the channel page, the search and the map markers.
class WayListing {
public:
    static constexpr int kPageSize = 12;
    static constexpr int kMaxMarkers = 500;

    WayListing(Database &db, const MediaFiles &media)
        : m_db(db)
        , m_media(media) {}

    WayPage page(const WayFilter &filter, const std::optional<UserRecord> &viewer, int page);
    // The ways within the area that have a place and a poster, nearest first, as map features.
    QJsonArray markers(const WayFilter &filter, const MapArea &area);

    // Reads "page" (default 1) and "type" (default -1) from the query, or the refusal.
    static std::optional<Reply> readPaging(const ApiCall &call, int *page, int *type);

private:
    std::vector<std::int64_t> matching(const WayFilter &filter);

    Database &m_db;
    const MediaFiles &m_media;
};
