#pragma once
// The bookkeeping of a list of way tiles asked for page by page: the page asked for last, the
// last page there is, the pages shown, whether a page is on its way or a reload is under way,
// and whether the last request failed. Numbers only; PagedWayModel holds the tiles and the
// requests.
//
// A reload leaves the tiles shown until its first page arrives and replaces them; when it
// fails they stay. A failed page is the one asked for next rather than skipped.

#include <QtGlobal>

struct TilePages {
    // There is a next page and nothing stands in its way (a page or a reload on its way).
    bool canAdvance() const { return !pageLoading && !reloading && page < maxPage; }
    // Moves on to the next page; false, changing nothing, when canAdvance() is false.
    bool advance();
    // A list of its own (a new filter or text): page 1, nothing shown.
    void restart();
    // Page 1 again, the tiles kept until it arrives; false while a reload of the tiles shown
    // (anyShown) is under way.
    bool startReload(bool anyShown);
    // Nothing further of the list shown: what is on its way is given up and no page follows.
    void stop();
    // The page asked for arrived, the list having `pages` pages; true when it replaces the
    // tiles shown (a reload's page 1) rather than following them.
    bool arrived(qint64 pages);
    // The page asked for failed; true when it was a reload and the tiles shown (anyShown) stay.
    bool fail(bool anyShown);
    // The last page the list knows of when asking for the current page: a first page (a new
    // list, a reload) knows of none beyond itself.
    int knownPages() const { return page == 1 ? 1 : maxPage; }

    int page = 1;
    int maxPage = 1;
    int shownPages = 0;       // pages whose tiles the list holds
    bool pageLoading = false; // a page is on its way
    bool reloading = false;   // a reload is under way
    bool failed = false;
};
