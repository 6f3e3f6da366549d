#pragma once
// A user's channel page as data: the profile texts of the last answer, the tiles received so
// far (a PagedWayModel, which does the paging) and the type filter. Errors are not shown: the
// list stays, and scrolling asks for the same page again. A reload keeps the tiles until its
// first page arrives; one that fails says so, since the user asked for it.

#include "common/ScreenState.h"
#include "pages/common/PagedWayModel.h"

#include <QString>

class SelectProfileState : public ScreenState {
    Q_OBJECT
public:
    // Requests page 1 of all types at once; id "-1" is the signed-in user.
    explicit SelectProfileState(const QString &id, QObject *parent = nullptr);

    QString id() const { return m_id; }
    bool isOwn() const { return m_id == u"-1"; }
    // The own account's real id once the server told it (for sharing the own channel).
    QString ownId() const { return m_ownId; }
    void setOwnId(const QString &id) { m_ownId = id; }
    int page() const { return m_ways->page(); }
    int maxPage() const { return m_ways->maxPage(); }
    bool pageLoading() const { return m_ways->pageLoading(); }
    bool reloading() const { return m_ways->reloading(); }
    int selectData() const { return m_selectData; }
    QString publicName() const { return m_publicName; }
    QString about() const { return m_about; }
    QString email() const { return m_email; }
    QString site() const { return m_site; }
    QString forPay() const { return m_forPay; }
    bool answered() const { return m_answered; }
    PagedWayModel *ways() const { return m_ways; }

    // The next page, as scrolling to the end asks for it.
    void loadNextPage() { m_ways->fetchMore(); }
    // From page 1 (pulling down, F5, back from editing); the tiles stay until it arrives.
    // Ignored while a reload of the tiles shown is under way.
    void reload();
    // Type -1 all, 0 preview, 1 on sale.
    void chooseType(int type);

signals:
    void changed();
    // Tiles were added (or replaced the list, for a reload).
    void pageArrived();

private:
    void onHidden(const QString &wayId, bool byAuthor, const QString &authorId);

    QString m_id;
    QString m_ownId;
    int m_selectData = -1;
    QString m_publicName, m_about, m_email, m_site, m_forPay;
    bool m_answered = false;
    PagedWayModel *m_ways;
};
