/*
 * Shows the cart in a centred column and leads on to the order screen. An account gate sends the
 * first listing and hands its answer to makeList(), which creates the items' area and passes the
 * answer to the state. From then on each change signal of the state replaces the area's body and
 * rewrites the total. Proceeding opens one order screen and waits for its result; a confirmed
 * payment closes the cart too.
 */
#include "CartPage.h"

#include "CartPageState.h"
#include "api/ApiState.h"
#include "api/endpoints/Shop.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/AccountGate.h"
#include "pages/common/Labels.h"
#include "pages/common/ShopPages.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/CartItemWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CartPage::CartPage(QWidget *parent)
    : Screen(parent)
    , m_state(new CartPageState(this))
    , m_bar(new AppBar(this))
    , m_centring(new QHBoxLayout)
    , m_column(new QWidget)
    , m_gate(new AccountGate(Endpoints::Shop::cartOnOpening(),
                             [this](const ApiState &answer) { return makeList(answer); }))
    , m_totalRow(new QWidget)
    , m_total(textLabel(QString(), TextStyle::TitleMedium))
    , m_proceed(new SimpleButton(
          QString(), [this] { proceed(); }, 200, 45, 20)) {
    setObjectName(QStringLiteral("CartPage"));
    showNotices(m_state, this);
    m_gate->setAsksAgainOnSignIn(true);
    m_column->setObjectName(QStringLiteral("cartColumn"));
    m_total->setObjectName(QStringLiteral("cartTotal"));
    m_total->setWordWrap(true);
    m_proceed->setObjectName(QStringLiteral("proceedToPayment"));

    auto *totalRow = new QHBoxLayout(m_totalRow);
    totalRow->setContentsMargins(10, 10, 10, 10);
    totalRow->addWidget(m_total, 1);
    totalRow->addWidget(m_proceed);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_gate, 1);
    column->addWidget(m_totalRow);

    // The side margins centre the column (see resizeEvent).
    m_centring->setContentsMargins(0, 0, 0, 0);
    m_centring->addWidget(m_column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_centring, 1);

    // Signed out, the sign-in screen stands alone; the total comes back with the cart.
    connect(m_gate, &AccountGate::signInShown, m_totalRow, &QWidget::hide);
    // A change that comes before the gate has made the items' area still updates the total;
    // showList() returns at once then.
    connect(m_state, &CartPageState::changed, this, [this] {
        showList();
        showTotal();
    });
    setFocusProxy(m_gate);
    rebuild();
}

void CartPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.cart());
    m_proceed->setText(s.proceed_to_payment());
    m_proceed->update();
    m_gate->rebuild();
    // The rows are retexted in place, so the scroll position and the focus survive, which a new
    // body from showList() would lose.
    for (CartItemWidget *row : rows())
        row->rebuild();
    showTotal();
}

void CartPage::resizeEvent(QResizeEvent *event) {
    // The odd pixel goes to the right: at 1001 wide, room is 201 and the margins are 100 and 101,
    // leaving the column exactly 800. At 800 or less both are 0 and the column fills the page.
    const int room = qMax(0, width() - kMaxWidth);
    m_centring->setContentsMargins(room / 2, 0, room - room / 2, 0);
    Screen::resizeEvent(event);
}

void CartPage::showTotal() {
    m_total->setText(S::of(this).total_with_currency(m_state->totalText(), m_state->currencySign()));
}

QList<CartItemWidget *> CartPage::rows() const {
    QList<CartItemWidget *> out;
    // The search starts at the current body, not at m_list: a replaced body stays a child of
    // m_list until its delayed deletion, and its rows would be found as well.
    if (m_listBody)
        out = m_listBody->findChildren<CartItemWidget *>();
    return out;
}

QString CartPage::errorText() const {
    if (!m_listBody)
        return {};
    const auto *error = m_listBody->findChild<QLabel *>(QStringLiteral("cartError"));
    return error ? error->text() : QString();
}

QWidget *CartPage::makeList(const ApiState &answer) {
    // A sign-in in the gate's place makes the area anew; the old one goes with the gate's content.
    m_listBody = nullptr;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("cartList"));
    auto *layout = new QVBoxLayout(m_list);
    layout->setContentsMargins(0, 0, 0, 0);
    // Undoes the hiding done when the sign-in screen took the gate's place.
    m_totalRow->show();
    // Taking the answer redraws the list through changed().
    m_state->takeAnswer(answer);
    // An answer of a kind the state ignores emits no changed(), so no body exists yet and one is
    // built from the phase as it stands. The check works because m_listBody was cleared above; a
    // body left from an older area would make it look done.
    if (!m_listBody)
        showList();
    return m_list;
}

// Builds a new body for the current phase and swaps it for the old one. Nothing is reused, so rows
// match the state's items one to one. m_list is a guarded pointer: it is null before the first
// answer and again once its area has been deleted.
void CartPage::showList() {
    if (!m_list)
        return;
    QWidget *body = nullptr;
    switch (m_state->phase()) {
    case CartPageState::Phase::Loading: {
        auto *waiting = new WaitingBody;
        connect(waiting, &WaitingBody::retryRequested, m_state, &CartPageState::list);
        body = waiting;
        break;
    }
    case CartPageState::Phase::Failed: {
        QLabel *error = textLabel(m_state->errorMessage(), TextStyle::BodySmall);
        error->setObjectName(QStringLiteral("cartError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        body = centred(error, true);
        break;
    }
    case CartPageState::Phase::Shown: {
        auto *scroll = new QScrollArea;
        // The controls inside take the keyboard, and scroll into view as they do.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setObjectName(QStringLiteral("cartItems"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *inner = new QWidget;
        auto *rows = new QVBoxLayout(inner);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(10);
        for (const CartItem &item : m_state->items()) {
            auto *row = new CartItemWidget(item);
            connect(row, &CartItemWidget::removeClicked, m_state, &CartPageState::remove);
            rows->addWidget(row);
        }
        rows->addStretch();
        scroll->setWidget(inner);
        body = scroll;
        break;
    }
    }
    // The row whose button runs this click may be among the old ones: hidden now, deleted later.
    const bool hadFocus = m_listBody && m_listBody->isAncestorOf(focusWidget());
    if (m_listBody) {
        // The old body lives on until control returns to the event loop. Taken out of the layout
        // and hidden, it neither shares the space with the new one nor shows beside it.
        m_list->layout()->removeWidget(m_listBody);
        m_listBody->hide();
        m_listBody->deleteLater();
    }
    m_listBody = body;
    m_list->layout()->addWidget(body);
    // hadFocus was read before the old body was hidden, since hiding a widget moves the focus off
    // it. A keyboard user who removed an item lands on the proceed button instead of losing their
    // place.
    if (hadFocus)
        m_proceed->setFocus();
}

void CartPage::proceed() {
    // One order screen at a time, however often the button is pressed.
    if (m_orderOpen || !m_state->proceed())
        return;
    Router *router = Router::instance();
    if (!router)
        return;
    // Set only after the router was found: an earlier return with the flag set would block the
    // button for good, as just the callback below clears it.
    m_orderOpen = true;
    // With this as the context, the callback is dropped if the page is destroyed while the order
    // is open.
    QCoro::connect(openOrder(), this, [this](const QVariant &result) {
        m_orderOpen = false;
        Router *router = Router::instance();
        // An order screen closed without a result gives an empty value and leaves the cart open;
        // so does false. The type is checked because toBool() also turns other types, such as a
        // non-empty text, into true. The last condition keeps pop() from closing some other screen
        // that lies on top by now.
        if (router && result.typeId() == QMetaType::Bool && result.toBool() &&
            router->currentScreen() == this)
            router->pop(true);
    });
}

// Finishes with the value the cart was closed with, or with an empty one at once when there is no
// router. The locals live in the coroutine's frame, so the route name and the task last through
// the whole wait.
QCoro::Task<QVariant> openCart() {
    Router *router = Router::instance();
    if (!router)
        co_return QVariant();
    const QString routeName = QStringLiteral("CartPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new CartPage, routeName);
    co_return co_await pushing;
}
