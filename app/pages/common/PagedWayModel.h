#pragma once
// A list of way tiles that asks the server for itself, page by page (the feed, a search, a
// channel): a LorvanListModel answering canFetchMore/fetchMore, so the grid asks for the next
// page as the user scrolls and a screen keeps no page bookkeeping (TilePages holds it).
//
// It is told how to ask for page N and how to read a page out of an answer; what else an
// answer says belongs to its owner. Every new list (restart, reload) goes through a request
// machine of its own, so a page of the old list still on its way never lands in the new one.
// A failure keeps the rows and is reported (pageFailed) for the owner to tell the user.

#include "LorvanListModel.h"
#include "TilePages.h"

#include "api/ApiEvent.h"

#include <functional>
#include <optional>
#include <variant>

class ApiBloc;
class ApiState;
struct ApiSuccessfulState;

class PagedWayModel : public LorvanListModel {
    Q_OBJECT
public:
    // One page as read from its answer.
    struct Page {
        QList<ShortLorvanModel> ways;
        qint64 pages = 1; // the list's last page
    };
    using Request = std::variant<ApiGetEvent, ApiPostEvent>;
    // The request for page `page`; knownPages is the last page the list knows of (1 when a
    // list starts or reloads).
    using RequestFor = std::function<Request(int page, int knownPages)>;
    // Takes a page out of an answer of the list shown (the record its endpoint reads); none
    // when the answer holds no such record. Every page it gives is shown, so an owner may keep
    // there what else the answer says.
    using Reader = std::function<std::optional<Page>(const ApiSuccessfulState &answer)>;

    // Asks for nothing until restart() or reload().
    PagedWayModel(RequestFor request, Reader read, QObject *parent = nullptr);
    ~PagedWayModel() override;

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    // The next page, when canFetchMore.
    void fetchMore(const QModelIndex &parent = {}) override;

    // Page 1 of a new list: the rows go at once.
    void restart();
    // Page 1 of the same list again; the rows stay until it arrives and replaces them. False,
    // doing nothing, while a reload of the rows shown is under way; with none shown it starts
    // again (a first page that hangs may be asked for anew).
    bool reload();
    // Nothing further of this list: a page or reload on its way is given up and no page is
    // asked for until restart() or reload(); the rows stay.
    void stop();

    // What the user hears of a failed page: the message, said to be about the reload when
    // the rows shown stay.
    static QString failureText(const QString &message, bool reloadKept);

    // A request of the list is under way.
    bool loading() const;
    // The last request failed and nothing has been asked since.
    bool failed() const { return m_pages.failed; }
    // A page (a reload's included) is on its way.
    bool pageLoading() const { return m_pages.pageLoading; }
    // A reload is under way.
    bool reloading() const { return m_pages.reloading; }
    int page() const { return m_pages.page; }
    int maxPage() const { return m_pages.maxPage; }
    // The machine of the current list; none before the first request.
    ApiBloc *bloc() const { return m_bloc; }

signals:
    // What the list waits for, or whether it failed, changed.
    void changed();
    // A page's tiles were added (or replaced the rows, for a reload); a short list may want
    // the next page.
    void pageArrived();
    // A page failed: an error, or an answer of another shape (the bad-answer text). reloadKept:
    // it was a reload and the rows shown stay.
    void pageFailed(const QString &message, bool reloadKept);

private:
    void dropMachine();
    // The next request goes through a machine of its own.
    void freshMachine();
    void request();
    void send(const ApiGetEvent &event);
    void send(const ApiPostEvent &event);
    template <typename Machine> Machine *machine();
    void onState(const ApiState &state);

    RequestFor m_request;
    Reader m_read;
    TilePages m_pages;
    ApiBloc *m_bloc = nullptr;
};
