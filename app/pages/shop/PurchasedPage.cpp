/*
 * Shows the bought ways as cards behind an account gate, which asks for the list. The gate hands a
 * good answer to listBody(), which passes it to the state, fills the model and returns a list
 * widget; that widget calls makeCard() for the rows it needs. Downloads run in the state, and its
 * downloadChanged() comes back through updateChip() to the cards that exist. After a failure a
 * second spinner covers the gate in the stacked layout until its Retry calls showGateAgain().
 */
#include "PurchasedPage.h"

#include "PurchaseListModel.h"
#include "PurchasedPageState.h"
#include "api/ApiState.h"
#include "api/endpoints/Shop.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/AccountGate.h"
#include "pages/common/AccountGateState.h"
#include "pages/common/ShopPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/common/WidgetRowList.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/PurchaseCard.h"
#include "widgets/RawChip.h"

#include <QStackedLayout>
#include <QVBoxLayout>

PurchasedPage::PurchasedPage(QWidget *parent)
    : Screen(parent)
    , m_state(new PurchasedPageState(this))
    , m_bar(new AppBar(this))
    , m_gate(new AccountGate(Endpoints::Shop::purchased(),
                             [this](const ApiState &answer) { return listBody(answer); }))
    , m_body(new QStackedLayout) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("PurchasedPage"));
    // Signed in on the sign-in screen in place, the library follows on the same stack.
    m_gate->setAsksAgainOnSignIn(true);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    m_body->addWidget(m_gate);
    setFocusProxy(m_gate);
    connect(m_gate->state(), &AccountGateState::changed, this, &PurchasedPage::onGateChanged);
    connect(m_state, &PurchasedPageState::downloadChanged, this, &PurchasedPage::updateChip);
    rebuild();
}

void PurchasedPage::rebuild() {
    m_bar->setTitle(S::of(this).library());
    // The gate and the cards hold texts of their own, so each is told separately; cards() reaches
    // only those that exist now.
    m_gate->rebuild();
    for (PurchaseCard *card : cards())
        card->rebuild();
}

WidgetRowList *PurchasedPage::list() const {
    return m_list;
}

QList<PurchaseCard *> PurchasedPage::cards() const {
    QList<PurchaseCard *> out;
    // A QPointer, so it is null before the first list and turns null by itself when the list
    // widget is deleted.
    if (m_list)
        for (QWidget *row : m_list->rowWidgets())
            if (auto *card = qobject_cast<PurchaseCard *>(row))
                out.append(card);
    return out;
}

// Two spinners can exist, so the one in front is looked up first. Before any failure
// m_failedWaiting is null and cannot equal the current widget, the gate. The cast gives null when
// the gate shows something other than a spinner.
WaitingBody *PurchasedPage::spinner() const {
    if (m_body->currentWidget() == m_failedWaiting)
        return m_failedWaiting;
    return qobject_cast<WaitingBody *>(m_gate->current());
}

void PurchasedPage::onGateChanged() {
    // The gate draws its other phases itself; only a failure is taken over here.
    if (m_gate->state()->phase() != AccountGateState::Phase::Failed)
        return;
    m_state->listFailed(m_gate->state()->errorText());
    // Made at the first failure and reused afterwards, so Retry is connected once and one click
    // starts one load.
    if (!m_failedWaiting) {
        m_failedWaiting = new WaitingBody;
        connect(m_failedWaiting, &WaitingBody::retryRequested, this, &PurchasedPage::showGateAgain);
        m_body->addWidget(m_failedWaiting);
    }
    m_body->setCurrentWidget(m_failedWaiting);
}

void PurchasedPage::showGateAgain() {
    // The gate comes to the front before it loads, so its own waiting state or sign-in screen is
    // visible during the new request.
    m_body->setCurrentWidget(m_gate);
    m_gate->state()->load();
}

// Called by the gate with the answer; the widget returned becomes the gate's body. The answer goes
// to the state first, since both the check and the rows below read the list from there.
QWidget *PurchasedPage::listBody(const ApiState &answer) {
    m_state->takeAnswer(answer);
    if (!m_state->list()) {
        // An answer that is not the list: told, and the spinner stays.
        auto *waiting = new WaitingBody;
        connect(waiting, &WaitingBody::retryRequested, m_gate->state(), &AccountGateState::load);
        return waiting;
    }
    // One model serves the page for its whole life. A later answer resets its rows, while the list
    // widget is made anew.
    if (!m_model)
        m_model = new PurchaseListModel(this);
    m_model->setPurchases(m_state->list()->data());
    auto *list = new WidgetRowList([this](const QModelIndex &index) { return makeCard(index); },
                                   [](const QModelIndex &index, int width) {
                                       // The height comes from the width and the number of raw
                                       // files alone, so rows can be laid out without making their
                                       // cards. It has to agree with what PurchaseCard really
                                       // needs.
                                       return PurchaseCard::heightFor(
                                           width, index.data(PurchaseListModel::RawCountRole).toInt());
                                   },
                                   10);
    list->setObjectName(QStringLiteral("purchases"));
    list->setMaxRowWidth(kMaxWidth);
    list->setMargins(QMargins(10, 10, 10, 10));
    list->setModel(m_model);
    m_list = list;
    return list;
}

// Makes the card for one row with its signals connected. The reference points into the model and
// is good only until the next setPurchases(), so the lambdas must not capture it.
PurchaseCard *PurchasedPage::makeCard(const QModelIndex &index) {
    const PurchasedLorvan &way = m_model->purchase(index.row()).lorvan();
    auto *card = new PurchaseCard(way);
    connect(card, &PurchaseCard::playClicked, this, &PurchasedPage::openWay);
    connect(card, &PurchaseCard::downloadClicked, m_state, &PurchasedPageState::download);
    connect(card, &PurchaseCard::infoClicked, this, [](const QString &info) { openRawFileInfo(info); });
    // A file asked for before its card scrolled away and back is still on its way.
    for (RawChip *chip : card->chips())
        chip->setBusy(m_state->downloading(way.uuid(), chip->rawId()));
    return card;
}

void PurchasedPage::openWay(const QString &wayId) {
    if (Router *router = Router::instance())
        router->push(Locations::wayPage(wayId));
}

// Finds no card when the row is scrolled out of view; makeCard() then reads the busy state when
// the card returns. The loop goes on after a match, so several cards of the same way are all
// updated. The state is asked again because the signal does not say whether the request began or
// ended.
void PurchasedPage::updateChip(const QString &wayId, const QString &rawId) {
    for (PurchaseCard *card : cards()) {
        if (card->wayId() != wayId)
            continue;
        if (RawChip *chip = card->chip(rawId))
            chip->setBusy(m_state->downloading(wayId, rawId));
    }
}

QCoro::Task<> openLibrary() {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString routeName = QStringLiteral("PurchasedPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new PurchasedPage, routeName);
    co_await pushing;
}
