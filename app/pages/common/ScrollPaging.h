#pragma once
// The scroll rules every paged list of tiles follows (the feed, a search, a channel; the grid
// applies them to its model): the next page is asked for when less than kLoadAhead lies below
// the visible part (pulling past the top to reload is the grid's PullGesture). A list too
// short to scroll would never reach that rule, so after each page the fill rule asks for more.

#include <QtGlobal>

namespace ScrollPaging {

constexpr int kLoadAhead = 300;

// True when a list at its top is shorter than twice its view (the view is taller than the
// largest scroll position) and should ask for the next page at once.
inline bool wantsFill(qreal position, int viewHeight, int maxScrollExtent) {
    return position == 0 && viewHeight > maxScrollExtent;
}

} // namespace ScrollPaging
