#pragma once
// The home feed's state: the tiles received so far, paging, the type filter and
// the one request machine every page goes through. It is made with the main
// screen and lives as long as it, so leaving the feed module and coming back
// keeps the tiles and the scroll-driven paging where they were.
//
// Every new list (a filter chosen, a reload) gets a fresh request machine: a page of
// the old list still on its way must never land in the new one.

#include "ScrollPaging.h"

#include "TilePages.h"

#include <QObject>
#include <QString>

class ApiGetBloc;
class ApiState;
class LorvanListModel;

class HomeModuleState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoadAhead = ScrollPaging::kLoadAhead;

    // Requests page 1 with no filter at once.
    explicit HomeModuleState(QObject *parent = nullptr);

    int page() const { return m_list.page; }
    int maxPage() const { return m_list.maxPage; }
    bool bMore() const { return m_list.bMore; }
    bool bUpdate() const { return m_list.bUpdate; }
    int filterType() const { return m_filterType; }
    QString forPay() const { return m_forPay; }
    LorvanListModel *drivers() const { return m_list.drivers; }
    ApiGetBloc *bloc() const { return m_bloc; }
    // A page request is under way.
    bool loading() const;
    // The last request failed and nothing has been asked since.
    bool failed() const { return m_list.failed; }

    // The scroll listener: extentAfter is what lies below the visible part.
    void onScroll(int extentAfter);
    void loadNextPage();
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
    // Tiles were added; a short grid may want the next page.
    void pageArrived();
    // A page said the user must confirm their address first.
    void needsVerification();

private:
    void freshMachine();
    void request();
    void onHidden(const QString &wayId, bool byAuthor);
    void onState(const ApiState &state);

    TilePages m_list;
    int m_filterType = -1;
    QString m_forPay;
    ApiGetBloc *m_bloc;
};
