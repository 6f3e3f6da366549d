#pragma once
// The bookkeeping of a list of way tiles asked for page by page (the feed, a search): the
// page asked for last, the last page there is, the pages shown, whether a page is on its
// way or a reload is under way, whether the last request failed, and the tiles so far.
//
// A reload leaves the tiles shown until its first page arrives and replaces them; when it
// fails they stay, and the user hears that the list was not reloaded. A failed page is
// asked for again by the next scroll rather than skipped.

#include "records/LorvansPageModel.h"

#include <QLoggingCategory>
#include <optional>

class ApiState;
class LorvanListModel;

struct TilePages {
    enum class Outcome {
        Waiting, // a page is on its way
        Arrived, // its tiles were appended (or replaced the list, for a reload)
        Failed,  // an error, or an answer of another shape: said in a snack bar for 4 s
        Other,   // nothing for the list (the initial state)
    };

    explicit TilePages(LorvanListModel *list)
        : drivers(list) {}

    // Applies a page machine's state; the page read, when one arrived, goes to *arrived.
    Outcome apply(const ApiState &state, const QLoggingCategory &category, const char *what,
                  std::optional<LorvansPageModel> *arrived = nullptr);
    // Moves on to the next page when there is one and none is on its way.
    bool advance();
    // A list of its own (a new filter or text): page 1 of an emptied list.
    void restart();
    // Page 1 again, the tiles kept until it arrives; false while a reload of the tiles
    // shown is under way.
    bool startReload();

    int page = 1;
    int maxPage = 1;
    int shownPages = 0; // pages whose tiles the list holds
    bool bMore = false;
    bool bUpdate = false; // a reload is under way
    bool failed = false;
    LorvanListModel *drivers;
};
