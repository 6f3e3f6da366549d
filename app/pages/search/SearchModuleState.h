#pragma once
// The search as data: the text searched for, the tiles found so far, paging and
// the typing delay. Page 1 of the initial text is asked for at once, whatever its
// length; typing waits for a pause and sends only texts long enough to mean
// something, and clearing the box keeps what was found.
//
// Every new list (a new text sent, a reload) gets a fresh request machine and
// typing drops the one in use: an answer still on its way for an older text
// must never land among the results of the newer one.

#include "pages/home/ScrollPaging.h"

#include "pages/home/TilePages.h"

#include <QObject>
#include <QString>

class ApiPostBloc;
class ApiState;
class Debounce;
class LorvanListModel;

class SearchModuleState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoadAhead = ScrollPaging::kLoadAhead;
    static constexpr int kTypingDelayMs = 400;
    // Typed texts shorter than this send nothing.
    static constexpr int kMinTypedLength = 3;

    explicit SearchModuleState(const QString &initial, QObject *parent = nullptr);

    QString search() const { return m_search; }
    int page() const { return m_list.page; }
    int maxPage() const { return m_list.maxPage; }
    bool bMore() const { return m_list.bMore; }
    bool bUpdate() const { return m_list.bUpdate; }
    LorvanListModel *drivers() const { return m_list.drivers; }
    ApiPostBloc *bloc() const { return m_bloc; }
    // A request is under way.
    bool loading() const;
    // The last request failed and nothing has been asked since.
    bool failed() const { return m_list.failed; }

    // The typing delay (tests fire it instead of waiting).
    Debounce *typingTimer() const { return m_time; }

    // Each change of the box's text.
    void type(const QString &text);
    // The scroll listener: extentAfter is what lies below the visible part.
    void onScroll(int extentAfter);
    void loadNextPage();
    // From page 1 of the current text (a pull, F5); the results stay until it arrives.
    // Ignored while a reload of the results shown is under way; with none, it starts again.
    void reload();

signals:
    // The module should show the state afresh.
    void changed();
    // Tiles were added; a short list may want the next page.
    void pageArrived();

private:
    void freshMachine();
    void post();
    void onTypingPause();
    void onState(const ApiState &state);
    void onHidden(const QString &wayId, bool byAuthor);

    QString m_search;
    QString m_typed; // the text the pending typing delay will send
    TilePages m_list;
    ApiPostBloc *m_bloc = nullptr;
    Debounce *m_time;
};
