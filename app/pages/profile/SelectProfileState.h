#pragma once
// A user's channel page as data: the profile texts of the last answer, the tiles
// received so far, paging and the type filter, and the one request machine every
// list goes through. Errors are not shown: the list stays, and scrolling asks for
// the same page again. A reload keeps the tiles until its first page arrives; one
// that fails says so, since the user asked for it.

#include "pages/home/ScrollPaging.h"

#include <QObject>
#include <QString>

class ApiGetBloc;
class ApiState;
class LorvanListModel;

class SelectProfileState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoadAhead = ScrollPaging::kLoadAhead;

    // Requests page 1 of all types at once; id "-1" is the signed-in user.
    explicit SelectProfileState(const QString &id, QObject *parent = nullptr);

    QString id() const { return m_id; }
    bool isOwn() const { return m_id == u"-1"; }
    // The own account's real id once the server told it (for sharing the own channel).
    QString ownId() const { return m_ownId; }
    void setOwnId(const QString &id) { m_ownId = id; }
    int page() const { return m_page; }
    int maxPage() const { return m_maxPage; }
    bool bMore() const { return m_bMore; }
    bool bUpdate() const { return m_bUpdate; }
    int selectData() const { return m_selectData; }
    QString publicName() const { return m_publicName; }
    QString about() const { return m_about; }
    QString email() const { return m_email; }
    QString site() const { return m_site; }
    QString forPay() const { return m_forPay; }
    bool answered() const { return m_answered; }
    LorvanListModel *ways() const { return m_ways; }
    ApiGetBloc *bloc() const { return m_bloc; }

    // The scroll listener (see the feed's): extentAfter is what lies below the visible part.
    void onScroll(int extentAfter);
    void loadNextPage();
    // From page 1 (pulling down, F5, back from editing); the tiles stay until it arrives.
    // Ignored while a reload is under way.
    void reload();
    // Type -1 all, 0 preview, 1 on sale.
    void chooseType(int type);

signals:
    void changed();
    void pageArrived();

private:
    void freshMachine();
    void request();
    void onState(const ApiState &state);
    void onHidden(const QString &wayId, bool byAuthor, const QString &authorId);

    QString m_id;
    QString m_ownId;
    int m_page = 1;
    int m_maxPage = 1;
    int m_shownPages = 0;
    bool m_bMore = false;
    bool m_bUpdate = false;
    int m_selectData = -1;
    QString m_publicName, m_about, m_email, m_site, m_forPay;
    bool m_answered = false;
    LorvanListModel *m_ways;
    ApiGetBloc *m_bloc;
};
