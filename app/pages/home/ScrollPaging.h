#pragma once
// The scroll rules every paged list of tiles follows (the feed, a channel): the next page is
// asked for when less than kLoadAhead lies below the visible part, and pulling past the top
// by more than kPullToReload reloads once per gesture. A list too short to scroll would never
// reach the first rule, so after each page the fill rule asks for more.

#include <QtGlobal>

namespace ScrollPaging {

constexpr int kLoadAhead = 300;
constexpr int kPullToReload = 100;

// True when this position starts a reload. bUpdate marks a pull that already reloaded; it
// clears once the list is back at its top.
inline bool pullStartsReload(qreal position, bool &bUpdate) {
    if (position < -kPullToReload) {
        if (bUpdate)
            return false;
        bUpdate = true;
        return true;
    }
    if (position > -1)
        bUpdate = false;
    return false;
}

// True when a list at its top is shorter than twice its view (the view is taller than the
// largest scroll position) and should ask for the next page at once.
inline bool wantsFill(qreal position, int viewHeight, int maxScrollExtent) {
    return position == 0 && viewHeight > maxScrollExtent;
}

} // namespace ScrollPaging
