#pragma once
// The home feed's state: the tiles received so far (a PagedWayModel, which does the paging),
// the type filter and what a page says besides its tiles. It is made with the main screen and
// lives as long as it, so leaving the feed module and coming back keeps the tiles and the
// scroll-driven paging where they were.

#include "pages/common/PagedWayModel.h"

#include "common/ScreenState.h"

#include <QString>

class HomeModuleState : public ScreenState {
    Q_OBJECT
public:
    // Requests page 1 with no filter at once.
    explicit HomeModuleState(QObject *parent = nullptr);

    int page() const { return m_ways->page(); }
    int maxPage() const { return m_ways->maxPage(); }
    bool pageLoading() const { return m_ways->pageLoading(); }
    bool reloading() const { return m_ways->reloading(); }
    int filterType() const { return m_filterType; }
    QString forPay() const { return m_forPay; }
    PagedWayModel *ways() const { return m_ways; }
    // A page request is under way.
    bool loading() const { return m_ways->loading(); }
    // The last request failed and nothing has been asked since.
    bool failed() const { return m_ways->failed(); }

    // The next page, as scrolling to the end asks for it.
    void loadNextPage() { m_ways->fetchMore(); }
    // Starts again from page 1 with the current filter (a pull, F5, the title bar's
    // button); the tiles stay until it arrives. Ignored while a reload of the tiles shown
    // is under way; with none shown, it starts again.
    void reload();
    // Filter position 0, 1 or 2 from the left.
    void chooseFilter(int index);

signals:
    // The module should show the state afresh. Sent whether or not a module is on
    // screen: a module shows the state it finds whenever it becomes visible.
    void changed();
    // Tiles were added (or replaced the list, for a reload).
    void pageArrived();
    // A page said the user must confirm their address first.
    void needsVerification();

private:
    void onHidden(const QString &wayId, bool byAuthor);

    int m_filterType = -1;
    QString m_forPay;
    bool m_unverified = false; // the page being shown said so
    PagedWayModel *m_ways;
};
