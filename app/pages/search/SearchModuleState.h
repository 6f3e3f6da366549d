#pragma once
// The search as data: the text searched for, the tiles found so far (a PagedWayModel, which
// does the paging) and the typing delay. Page 1 of the initial text is asked for at once,
// whatever its length; typing waits for a pause and sends only texts long enough to mean
// something, and clearing the box keeps what was found.
//
// Typing gives up what is on its way for the text before: an answer for an older text never
// lands among the results of the newer one.

#include "common/ScreenState.h"
#include "pages/common/PagedWayModel.h"

#include <QString>

class Debounce;

class SearchModuleState : public ScreenState {
    Q_OBJECT
public:
    static constexpr int kTypingDelayMs = 400;
    // Typed texts shorter than this send nothing.
    static constexpr int kMinTypedLength = 3;

    explicit SearchModuleState(const QString &initial, QObject *parent = nullptr);

    QString search() const { return m_search; }
    int page() const { return m_ways->page(); }
    int maxPage() const { return m_ways->maxPage(); }
    bool pageLoading() const { return m_ways->pageLoading(); }
    bool reloading() const { return m_ways->reloading(); }
    PagedWayModel *ways() const { return m_ways; }
    // A request is under way.
    bool loading() const { return m_ways->loading(); }
    // The last request failed and nothing has been asked since.
    bool failed() const { return m_ways->failed(); }

    // The typing delay (tests fire it instead of waiting).
    Debounce *typingTimer() const { return m_time; }

    // Each change of the box's text.
    void type(const QString &text);
    // The next page, as scrolling to the end asks for it.
    void loadNextPage() { m_ways->fetchMore(); }
    // From page 1 of the current text (a pull, F5); the results stay until it arrives.
    // Ignored while a reload of the results shown is under way; with none, it starts again.
    void reload();

signals:
    // The module should show the state afresh.
    void changed();
    // Tiles were added (or replaced the list, for a reload).
    void pageArrived();

private:
    void onTypingPause();
    void onHidden(const QString &wayId, bool byAuthor);

    QString m_search;
    QString m_typed; // the text the pending typing delay will send
    PagedWayModel *m_ways;
    Debounce *m_time;
};
