#include "TilePages.h"

#include <algorithm>
#include <limits>
#include <utility>

bool TilePages::advance() {
    if (!canAdvance())
        return false;
    ++page;
    bMore = true;
    return true;
}

void TilePages::restart() {
    page = 1;
    maxPage = 1;
    shownPages = 0;
    bMore = false;
    bUpdate = false;
}

bool TilePages::startReload(bool anyShown) {
    // With nothing shown, a reload that hangs may be asked for again (the waiting body's
    // retry): there are no tiles it could disturb.
    if (bUpdate && anyShown)
        return false;
    bUpdate = true;
    bMore = false;
    page = 1;
    return true;
}

void TilePages::stop() {
    page = 1;
    maxPage = 1;
    bMore = false;
    bUpdate = false;
}

bool TilePages::arrived(qint64 pages) {
    bMore = false;
    maxPage = int(std::clamp<qint64>(pages, 0, std::numeric_limits<int>::max()));
    shownPages = page;
    return std::exchange(bUpdate, false);
}

bool TilePages::fail(bool anyShown) {
    const bool keptByReload = bUpdate && anyShown;
    failed = true;
    bMore = false;
    bUpdate = false;
    // The page that failed is the one asked for next.
    page = std::max(1, shownPages);
    return keptByReload;
}
