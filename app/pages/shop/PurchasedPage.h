#pragma once
// The library of purchases: the bought ways as cards, each with a chip per raw file whose
// buttons download the file (through the system's browser) or show its description. Signed
// out, the sign-in screen stands in place. A failed list leaves the spinner and says why
// for 5 s; the spinner's Retry (once the server is slow) asks again.

#include "main/Screen.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>

class AccountGate;
class ApiState;
class AppBar;
class WidgetRowList;
class PurchaseCard;
class PurchaseListModel;
class PurchasedPageState;
class QStackedLayout;
class WaitingBody;

class PurchasedPage : public Screen {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1000;

    explicit PurchasedPage(QWidget *parent = nullptr);
    void rebuild() override;

    PurchasedPageState *state() const { return m_state; }
    AccountGate *gate() const { return m_gate; }
    AppBar *titleBar() const { return m_bar; }
    // The cards made now (those in view and a few around them), in the list's order;
    // empty until the list is read.
    QList<PurchaseCard *> cards() const;
    // The purchases once read; null before.
    PurchaseListModel *model() const { return m_model; }
    // The list once read; null before.
    WidgetRowList *list() const;
    // The spinner shown now (the gate's or the one left after a failure); null when none.
    WaitingBody *spinner() const;

private:
    QWidget *listBody(const ApiState &answer);
    PurchaseCard *makeCard(const QModelIndex &index);
    void onGateChanged();
    void showGateAgain();
    void openWay(const QString &wayId);
    void updateChip(const QString &wayId, const QString &rawId);

    PurchasedPageState *m_state;
    AppBar *m_bar;
    AccountGate *m_gate;
    QStackedLayout *m_body;
    // Stands where the gate was after a failure, so the spinner stays.
    WaitingBody *m_failedWaiting = nullptr;
    PurchaseListModel *m_model = nullptr;
    QPointer<WidgetRowList> m_list;
};
