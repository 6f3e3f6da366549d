#pragma once
// The bookkeeping of a list of way tiles asked for page by page (the feed, a search): the
// page asked for last, the last page there is, whether a page is on its way or a pull
// reload is under way, whether the last request failed, and the tiles so far.

#include "records/LorvansPageModel.h"

#include <QLoggingCategory>
#include <optional>

class ApiState;
class LorvanListModel;

struct TilePages {
    enum class Outcome {
        Waiting, // a page is on its way
        Arrived, // its tiles were appended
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
    // Page 1 again with an empty list; maxPage too when the list starts afresh.
    void restart(bool forgetLastPage);

    int page = 1;
    int maxPage = 1;
    bool bMore = false;
    bool bUpdate = false;
    bool failed = false;
    LorvanListModel *drivers;
};
