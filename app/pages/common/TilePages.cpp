#include "TilePages.h"

#include <algorithm>
#include <limits>
#include <utility>

bool TilePages::advance() {
    if (!canAdvance())
        return false;
    ++page;
    pageLoading = true;
    return true;
}

void TilePages::restart() {
    page = 1;
    maxPage = 1;
    shownPages = 0;
    pageLoading = false;
    reloading = false;
}

bool TilePages::startReload(bool anyShown) {
    // With nothing shown, a reload that hangs may be asked for again (the waiting body's
    // retry): there are no tiles it could disturb.
    if (reloading && anyShown)
        return false;
    reloading = true;
    pageLoading = false;
    page = 1;
    return true;
}

void TilePages::stop() {
    page = 1;
    maxPage = 1;
    pageLoading = false;
    reloading = false;
}

bool TilePages::arrived(qint64 pages) {
    pageLoading = false;
    maxPage = int(std::clamp<qint64>(pages, 0, std::numeric_limits<int>::max()));
    shownPages = page;
    return std::exchange(reloading, false);
}

bool TilePages::fail(bool anyShown) {
    const bool keptByReload = reloading && anyShown;
    failed = true;
    pageLoading = false;
    reloading = false;
    // The page that failed is the one asked for next.
    page = std::max(1, shownPages);
    return keptByReload;
}
