/*
 * Shows one way by turning what WayPageState holds into widgets and sending clicks back to it.
 * When the page request moves on, showBody() picks a body, buildContent() makes the full one and
 * setBody() swaps it in; project and cart changes refill just their own controls in the content
 * that stands. The player's view outlives these swaps: it is moved from one content to the next,
 * or parked on the page when the new body has no place for it. The methods that open other screens
 * go through the player controller to pause or resume the preview.
 */
#include "WayPage.h"

#include "WayPageState.h"
#include "WayPlayerController.h"
#include "api/ExceptionText.h"
#include "classes/ShareLink.h"
#include "controls/PullGesture.h"
#include "facilities/VideoPlayer.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/Labels.h"
#include "pages/common/ShopPages.h"
#include "pages/common/UploadPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/upload/PostProvider.h"
#include "pages/way/widgets/DateBar.h"
#include "pages/way/widgets/SalePanel.h"
#include "pages/way/widgets/WayBlocks.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int contentMaxWidth = 1000;
constexpr int minPlayerHeight = 160; // below this the player keeps its height and the page scrolls
} // namespace

// The signals are connected before the closing showBody(), because that call sends the first
// request and the page must already be listening when the state answers.
WayPage::WayPage(const QString &wayId, QWidget *parent)
    : Screen(parent)
    , m_state(new WayPageState(wayId, this, this))
    , m_bar(new AppBar(this))
    , m_edit(AppBar::iconButton(QStringLiteral("edit"), QStringLiteral("editButton"), S::of(nullptr).edit()))
    , m_cart(AppBar::iconButton(QStringLiteral("shopping_cart"), QStringLiteral("cartButton"),
                                S::of(nullptr).cart()))
    , m_badge(new QLabel(m_cart))
    // The page's own wheel events (over a spinner, say) keep a gesture going while the
    // content is rebuilt, so one pull reloads once however long the wheel turns.
    , m_pull(new PullGesture(this)) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("wayPage"));
    setAutoFillBackground(true);
    // The page itself takes the focus the router gives, not its first button.
    setFocusPolicy(Qt::StrongFocus);

    m_badge->setObjectName(QStringLiteral("cartBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(18, 18);
    m_badge->move(24, 0);
    // The badge is a child of the cart button and lies over it, so clicks on it have to fall
    // through to the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    m_edit->hide();

    m_bar->addAction(m_edit);
    m_bar->addAction(m_cart);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    // This inner layout holds one widget at a time, the current body, and its stretch gives the
    // body all the height left under the bar.
    layout->addLayout(m_bodyLayout, 1);

    connect(m_edit, &QToolButton::clicked, this, [this] { openEdit(); });
    connect(m_cart, &QToolButton::clicked, this, [this] { openCart(); });
    // Besides the wheel past the top, F5 stands for pulling the page down.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &WayPage::reload);
    connect(m_pull, &PullGesture::pulled, this, &WayPage::reload);

    // A new page phase replaces the whole body, and the buttons follow since an answer may also
    // change the viewer's rights.
    connect(m_state, &WayPageState::pageChanged, this, [this] {
        showBody();
        updateTitleButtons();
    });
    connect(m_state, &WayPageState::projectChanged, this, &WayPage::fillProject);
    connect(m_state, &WayPageState::cartChanged, this, &WayPage::fillCart);
    connect(m_state, &WayPageState::cartCountChanged, this, &WayPage::updateTitleButtons);
    // An edit is saved in the upload queue, after its screen has closed: the page loads
    // again when the server has taken it.
    if (PostProvider *queue = PostProvider::instance()) {
        // The queue reports changes of other content too, so the uuid is compared before anything
        // is asked for again.
        connect(queue, &PostProvider::contentChanged, this, [this](const QString &uuid) {
            if (uuid == m_state->wayId())
                m_state->requestPage();
        });
    }

    m_bar->setTitle(S::of(this).name_lorvan());
    setAccessibleName(S::of(this).name_lorvan());
    showBody();
}

WayPage::~WayPage() = default;

const std::optional<WayPageAnswer> &WayPage::model() const {
    return m_state->model();
}

// Redraws the texts from the answer already held, without a new request. With no model the body is
// left as it stands.
void WayPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.name_lorvan());
    setAccessibleName(s.name_lorvan()); // the page takes the keyboard itself
    m_edit->setToolTip(s.edit());
    m_cart->setToolTip(s.cart());
    if (model())
        setBody(buildContent());
}

void WayPage::reload() {
    m_state->reload();
}

// A missing price shows as a dash before the currency sign: a way without a rouble price gives
// "-₽" to a viewer who is not signed in.
QString WayPage::priceText(const DriveModel &way, const std::optional<SimpleProfileModel> &viewer) {
    if (!viewer || viewer->country() == u"RU")
        return way.priceRub().value_or(QStringLiteral("-")) + QStringLiteral("₽");
    return way.priceUsd().value_or(QStringLiteral("-")) + QStringLiteral("€");
}

// The type's name is lowered first, so "Video tour" matches as well as "video". A way without a
// content type gives false.
bool WayPage::showsVideoDuration(const DriveModel &way) {
    const std::optional<Tag> type = way.typeContent();
    return type && type->name().toLower().contains(u"video");
}

// ---- body -----------------------------------------------------------------

void WayPage::showBody() {
    // Each phase hands setBody() a newly made widget, so a body is never reused between phases.
    switch (m_state->pagePhase()) {
    case WayPageState::PagePhase::NotAsked: {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyBody"));
        setBody(empty);
        // Asked for after the empty body is in place: if the request changes the phase at once,
        // showBody() runs again inside this call, and its body must be the one that stays.
        m_state->requestPage();
        break;
    }
    case WayPageState::PagePhase::Loading: {
        auto *waiting = new WaitingBody(40);
        connect(waiting, &WaitingBody::retryRequested, m_state, [this] { m_state->requestPage(); });
        setBody(waiting);
        break;
    }
    case WayPageState::PagePhase::Failed:
        setBody(errorText(m_state->pageError()));
        break;
    case WayPageState::PagePhase::Answered:
        // An answer that did not read as a way says so instead.
        setBody(model() ? buildContent()
                        : errorText(ExceptionText::standardExceptionTextError(QStringLiteral("other"))));
        break;
    }
}

QWidget *WayPage::errorText(const QString &message) {
    auto *text = textLabel(message, TextStyle::BodyLarge);
    text->setObjectName(QStringLiteral("pageError"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    return centred(text, true);
}

// Takes ownership of body and retires the old one. The player's view must be out of the old body
// before that is deleted, or it would be deleted as its child. buildContent() has already moved it
// into new content, which isAncestorOf() detects; for a spinner or an error text it is parked on
// the page.
void WayPage::setBody(QWidget *body) {
    if (VideoPlayer *player = m_state->player(); player && !body->isAncestorOf(player->widget()))
        m_state->playerController()->park();
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        // Deleted later because the call may come from a signal of a widget inside this body, such
        // as the retry of the waiting body.
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}

// Needs a model, since it reads the answer unchecked; the callers test for one. It points
// m_scroll, m_playerBox, m_dateBar and m_salePanel at the new widgets, so that fitPlayer() and the
// fill methods work on this content from here on. The result has no parent until setBody() places
// it.
QWidget *WayPage::buildContent() {
    const DriveModel way = model()->data();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wayContent"));
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea;
    // The controls inside take the keyboard, and scroll into view as they do.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(QStringLiteral("wayScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so texts wrap to it; with the horizontal bar
    // off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *centring = new QHBoxLayout(inner);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("wayColumn"));
    column->setMaximumWidth(contentMaxWidth);
    // The column fills the width up to its maximum and is centred beyond it: in a viewport 1400
    // wide it takes 1000 and leaves 200 on each side.
    centring->addWidget(column, 1);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    scroll->setWidget(inner);
    m_scroll = scroll;
    // The viewport can change height while the page keeps its size, for instance once the sale
    // panel is laid out below it, and the player has to be fitted again then.
    scroll->viewport()->installEventFilter(this);
    // The gesture object lives as long as the page, so it is pointed at the scroll area of each
    // new content.
    m_pull->setArea(scroll);
    outer->addWidget(scroll, 1);

    // 1. The video, on black, as high as the window's width allows.
    if (VideoPlayer *player = m_state->player()) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("playerBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(player->widget());
        // Adding the view to the layout took it from its former parent. It has to be shown
        // explicitly, as it was hidden on the page at creation or by park().
        player->widget()->show();
        m_playerBox = box;
        // A first fit, before the new viewport has its final size; the viewport's resize event
        // corrects it.
        fitPlayer();
        col->addWidget(box);
    }

    // 2. Project button, date, menu button, share button.
    m_dateBar = new DateBar(way.dateRecord(), m_state->signedIn());
    connect(m_dateBar, &DateBar::projectClicked, m_state, [this] { m_state->toggleProject(); });
    connect(m_dateBar, &DateBar::menuClicked, this, [this] { openMenu(); });
    connect(m_dateBar, &DateBar::shareClicked, this, &WayPage::share);
    fillProject();
    col->addWidget(m_dateBar);

    // 3 to 10: the blocks.
    auto *blocks = new WayBlocks(way);
    connect(blocks, &WayBlocks::authorClicked, this, &WayPage::openChannel);
    // The flag is false when the map opens and true when it has closed, so the preview rests while
    // the map is up.
    connect(blocks, &WayBlocks::mapShown, this, [this](bool closed) {
        if (closed)
            m_state->playerController()->play();
        else
            m_state->playerController()->pause();
    });
    col->addWidget(blocks);
    col->addStretch();

    // The old panel may still be alive, waiting for its deferred deletion, so the pointer would
    // not be null by itself. Cleared here, it keeps fillCart() from filling a panel that is going
    // away.
    m_salePanel = nullptr;
    if (way.isForSale()) {
        m_salePanel = new SalePanel({m_state->isPurchased(), showsVideoDuration(way) ? way.time() : QString(),
                                     priceText(way, model()->user())});
        connect(m_salePanel, &SalePanel::viewPurchases, this, &WayPage::openPurchases);
        connect(m_salePanel, &SalePanel::addToCart, m_state, &WayPageState::addToCart);
        connect(m_salePanel, &SalePanel::removeFromCart, m_state, &WayPageState::removeFromCart);
        fillCart();
        // Added below the scroll area, not inside it, so the price and the cart controls stay in
        // view while the content scrolls.
        outer->addWidget(m_salePanel);
    }
    return content;
}

// The date bar is gone once its content has been deleted, so a project change that arrives under
// another body does nothing.
void WayPage::fillProject() {
    if (m_dateBar)
        m_dateBar->setProject(m_state->projectBusy(), m_state->inProject());
}

// The order of the tests decides when several hold: a viewer who is not signed in comes first,
// then a running request, then a purchase, then the cart. A way that is in the cart while its
// removal is under way therefore shows as waiting.
void WayPage::fillCart() {
    if (!m_salePanel || !model())
        return;
    using Cart = SalePanel::Cart;
    if (!model()->user())
        m_salePanel->setCart(Cart::SignInFirst);
    else if (m_state->cartBusy())
        m_salePanel->setCart(Cart::Waiting);
    else if (m_state->isPurchased())
        m_salePanel->setCart(Cart::Purchased);
    else if (m_state->inCart())
        m_salePanel->setCart(Cart::InCart);
    else
        // The author does not buy their own way (the server refuses it).
        m_salePanel->setCart(m_state->ownWay() ? Cart::None : Cart::NotInCart);
}

void WayPage::updateTitleButtons() {
    m_edit->setVisible(m_state->staff());
    const int n = m_state->cartCount();
    m_badge->setText(QString::number(n));
    m_badge->setVisible(n > 0);
}

void WayPage::resizeEvent(QResizeEvent *event) {
    Screen::resizeEvent(event);
    fitPlayer();
}

// Acts on the current content's viewport and lets the event go on; the viewport of a replaced
// content no longer matches.
bool WayPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        fitPlayer();
    return Screen::eventFilter(watched, event);
}

// Takes the wanted height, capped by the viewport but with a cap of no less than 160. For a wanted
// 562.5, a viewport 500 high gives 500, one 100 high gives 160, and one 800 high gives 562. The
// box lies inside the scroll area, so its height does not change the viewport's height in turn.
void WayPage::fitPlayer() {
    if (!m_playerBox)
        return;
    double height = playerHeight(this);
    // At 1280 x 720 the title bar, a 562.5-high player and the 150-high sale panel do not fit:
    // the player gives way (the picture is fitted inside on black), down to a least height.
    if (m_scroll && m_scroll->viewport()->height() > 0)
        height = std::min(height, double(std::max(minPlayerHeight, m_scroll->viewport()->height())));
    m_playerBox->setFixedHeight(int(height));
}

// The page may sit in another window each time it is shown; watchWindow() ignores a window it
// already follows.
void WayPage::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    m_state->playerController()->watchWindow(window());
}

void WayPage::setCovered(bool covered) {
    m_state->playerController()->setCovered(covered);
}

// ---- navigation -----------------------------------------------------------

void WayPage::share() {
    ShareLink(Locations::wayPage(m_state->wayId()));
}

// The author's id comes from the answer, so without a model there is nowhere to go.
void WayPage::openChannel() {
    m_state->playerController()->pause();
    if (Router *router = Router::instance(); router && model())
        router->push(Locations::profile(model()->data().user().id()));
}

void WayPage::openPurchases() {
    openLibrary();
}

void WayPage::openEdit() {
    if (!Router::instance())
        return;
    m_state->playerController()->pause();
    // The page loads again when the queue reports the saved change (contentChanged), not
    // when this screen closes: the save runs after that.
    openChangePage(m_state->wayId());
}

void WayPage::openCart() {
    if (!Router::instance())
        return;
    // The leading colons call the free function and not this method again. The page is asked for
    // again whether or not the cart ended in a payment, as the cart may have changed; only a
    // result that is a bool and true counts as paid.
    QCoro::connect(::openCart(), this, [this](const QVariant &result) {
        m_state->resetCart();
        if (result.typeId() == QMetaType::Bool && result.toBool())
            ShowSnackBar(S::of(this).success_payment(), 4, SnackKind::Success);
        m_state->requestPage();
    });
}

void WayPage::openMenu() {
    if (!Router::instance())
        return;
    m_state->playerController()->pause();
    // Without an answer the author is unknown and an empty id is passed on.
    const QString authorId = model() ? model()->data().user().id() : QString();
    QCoro::connect(openHiddenDataPage(m_state->wayId(), authorId, m_state->ownWay()), this,
                   [this] { m_state->playerController()->play(); });
}
