#include "WayPage.h"

#include "common/Log.h"

#include "WayPageState.h"
#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/JsonDisplay.h"
#include "api/endpoints/Projects.h"
#include "api/endpoints/Shop.h"
#include "api/endpoints/Ways.h"
#include "classes/ShareLink.h"
#include "classes/StoreHelpers.h"
#include "controls/PullGesture.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "facilities/VideoPlayer.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "records/CartChange.h"
#include "pages/common/NotBuiltPage.h"
#include "records/AppendLorVanInProject.h"
#include "pages/way/widgets/AddressWidget.h"
#include "pages/way/widgets/TagsListWidget.h"
#include "pages/way/widgets/TextInfoWidget.h"
#include "pages/way/widgets/UserWidget.h"
#include "simple/SimpleBloc.h"
#include "theme/AppBar.h"
#include "theme/KestroThemeData.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

constexpr int contentMaxWidth = 1000;
constexpr int sideGap = 20;
constexpr int pullToReload = 100; // how far past the top counts as a pull

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tip, QWidget *parent) {
    return AppBar::iconButton(icon, objectName, tip, 24, parent);
}

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(KestroThemeData::darkThemeData().font(style));
    return label;
}

// A widget holding one centred child; a text spans the width so that it can wrap.
QWidget *centred(QWidget *child, bool wrapsText = false) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addStretch();
    if (wrapsText)
        layout->addWidget(child);
    else
        layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch();
    return box;
}

// Replaces whatever a cell shows by one widget.
void fillCell(QWidget *cell, QWidget *content, Qt::Alignment alignment) {
    QLayout *layout = cell->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the page at once; deleted later, as it may be the button being clicked.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    static_cast<QBoxLayout *>(layout)->addWidget(content, 0, alignment);
}

QWidget *cellWidget(QWidget *parent, const QString &objectName) {
    auto *cell = new QWidget(parent);
    cell->setObjectName(objectName);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    return cell;
}

} // namespace

WayPage::WayPage(const QString &wayId, QWidget *parent)
    : Screen(parent)
    , m_state(new WayPageState(wayId, this, this))
    , m_bar(new AppBar(this))
    , m_back(AppBar::iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"), QStringLiteral("Back")))
    , m_edit(AppBar::iconButton(QStringLiteral("edit"), QStringLiteral("editButton"), QStringLiteral("Edit")))
    , m_cart(AppBar::iconButton(QStringLiteral("shopping_cart"), QStringLiteral("cartButton"), QStringLiteral("Cart")))
    , m_badge(new QLabel(m_cart)) {
    setObjectName(QStringLiteral("wayPage"));
    setAutoFillBackground(true);
    // The page itself takes the focus the router gives, not its first button.
    setFocusPolicy(Qt::StrongFocus);
    if (VideoPlayer *player = m_state->player())
        player->widget()->hide();

    m_badge->setObjectName(QStringLiteral("cartBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(18, 18);
    m_badge->move(24, 0);
    m_badge->setStyleSheet(QStringLiteral("background: #E53935; color: white; border-radius: 9px;"
                                          "font-size: 10px; font-weight: bold;"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    m_edit->hide();

    m_bar->setLeading(m_back);
    m_bar->addAction(m_edit);
    m_bar->addAction(m_cart);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);

    connect(m_back, &QToolButton::clicked, this, &WayPage::goBack);
    connect(m_edit, &QToolButton::clicked, this, [this] { openEdit(); });
    connect(m_cart, &QToolButton::clicked, this, [this] { openCart(); });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &WayPage::goBack);
    }
    // Besides the wheel past the top, F5 stands for pulling the page down.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &WayPage::reload);

    connect(m_state->pageBloc(), &ApiBloc::stateChanged, this, &WayPage::onPageState);
    connect(m_state->projectBloc(), &ApiBloc::stateChanged, this, &WayPage::onProjectState);
    connect(m_state->cartBloc(), &ApiBloc::stateChanged, this, &WayPage::onCartState);
    connect(m_state->cartCounter(), &SimpleBloc::stateChanged, this, &WayPage::updateTitleButtons);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended)
            pausePlayer();
    });

    rebuild();
    onPageState(m_state->pageBloc()->state());
}

WayPage::~WayPage() = default;

void WayPage::rebuild() {
    m_bar->setTitle(S::of(this).name_lorvan());
    if (m_model)
        setBody(buildContent());
}

QString WayPage::priceText(const DriveModel &way, const std::optional<SimpleProfileModel> &viewer) {
    if (!viewer || viewer->country() == u"RU")
        return way.priceRub().value_or(QStringLiteral("-")) + QStringLiteral("₽");
    return way.priceUsd().value_or(QStringLiteral("-")) + QStringLiteral("€");
}

bool WayPage::showsVideoDuration(const DriveModel &way) {
    const std::optional<Tag> type = way.typeContent();
    return type && type->name().toLower().contains(u"video");
}

// ---- requests -------------------------------------------------------------

QCoro::Task<> WayPage::requestPage() {
    QPointer<WayPage> self(this);
    const std::optional<QString> projectId = co_await ReadDataByKey();
    if (!self)
        co_return;
    m_state->projectId = projectId;
    m_state->pageBloc()->add(Endpoints::Ways::get(m_state->wayId(), projectId));
}

void WayPage::reload() {
    if (m_state->bUpdate)
        return;
    m_state->bUpdate = true;
    requestPage();
}

QCoro::Task<> WayPage::toggleProject() {
    QPointer<WayPage> self(this);
    qCInfo(lcWay, "Add LorVan");
    const std::optional<QString> projectId = co_await ReadDataByKey();
    if (!self)
        co_return;
    if (!projectId) {
        ShowSnackBar(QStringLiteral("Выбирете или добавьте проект"), 3);
        co_return;
    }
    m_state->projectBloc()->add(m_state->bAppend ? Endpoints::Projects::deleteWay(*projectId, m_state->wayId())
                                                  : Endpoints::Projects::appendWay(*projectId, m_state->wayId()));
}

// ---- states ---------------------------------------------------------------

void WayPage::onPageState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Initial: {
        m_model.reset();
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyBody"));
        setBody(empty);
        requestPage();
        break;
    }
    case ApiState::Kind::Await:
        setBody(centred(new Spinner(nullptr, 40)));
        break;
    case ApiState::Kind::Error: {
        m_state->bUpdate = false;
        m_model.reset();
        auto *text = textLabel(state.get<ApiErrorState>()->message, TextStyle::BodyLarge);
        text->setObjectName(QStringLiteral("pageError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        setBody(centred(text, true));
        break;
    }
    case ApiState::Kind::Successful: {
        m_state->bUpdate = false;
        auto model = LorVanPageModel::fromJson(state.get<ApiSuccessfulState>()->json);
        if (!model) {
            // An answer of another shape is not shown as a way.
            qCInfo(lcWay, "way page answer not readable: %s", qUtf8Printable(model.error().message()));
            m_model.reset();
            auto *text = textLabel(ExceptionText::standardExceptionTextError(QStringLiteral("other")),
                                   TextStyle::BodyLarge);
            text->setObjectName(QStringLiteral("pageError"));
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
            setBody(centred(text, true));
            break;
        }
        applyModel(*model);
        setBody(buildContent());
        break;
    }
    default:
        break;
    }
}

// What a new answer tells the page; local changes since the last answer (cart,
// project) are replaced by the server's view only here, not on every redraw.
void WayPage::applyModel(const LorVanPageModel &model) {
    m_model = model;
    const DriveModel way = model.data();
    m_state->bAddedToCart = model.checkCartItem();
    m_state->countItemsInCart = int(model.countCartItems());
    m_state->isPurchased = way.isPurchased();
    m_state->staff = model.staff();
    if (model.auth())
        m_state->bAuth = *model.auth();
    m_state->bAppend = model.bAppend().value_or(false);

    VideoPlayer *player = m_state->player();
    const std::optional<QString> file = way.preview() ? way.preview()->file() : std::nullopt;
    // Reopening the address it already plays would start the video over on every reload.
    if (player && file && *file != m_source) {
        m_source = *file;
        player->setSource(QUrl(*file));
        player->setMuted(true);
        if (!m_covered && !window()->isMinimized())
            player->play();
    }
    m_state->cartCounter()->add(UpdateSimpleEvent(m_state->countItemsInCart));
    updateTitleButtons();
}

void WayPage::onProjectState(const ApiState &state) {
    if (const auto *ok = state.get<ApiSuccessfulState>()) {
        const auto answer = AppendLorVanInProject::fromJson(ok->json);
        if (!answer) {
            ShowSnackBar(jsonDisplay(ok->json), 4);
        } else {
            m_state->bAppend = answer->bAppend();
            if (answer->data()) {
                const S &s = S::of(this);
                const QString message = m_state->bAppend ? s.add_in_bookmark() : s.remove_from_bookmark();
                ShowSnackBar(message + QStringLiteral(" \"") + answer->info() + u'"', 3);
            } else {
                ShowSnackBar(jsonDisplay(ok->json), 3);
            }
        }
    } else if (const auto *error = state.get<ApiErrorState>()) {
        ShowSnackBar(error->message, 4);
    }
    fillProjectCell();
}

void WayPage::onCartState(const ApiState &state) {
    if (state.is<ApiAwaitState>()) {
        qCInfo(lcWay, "ApiAwaitState");
    } else if (const auto *ok = state.get<ApiSuccessfulState>()) {
        const CartChange change = CartChange::fromJson(ok->json);
        m_state->bAddedToCart = change.added.value_or(m_state->bAddedToCart);
        m_state->countItemsInCart = change.count.value_or(m_state->countItemsInCart);
        m_state->cartCounter()->add(UpdateSimpleEvent(m_state->countItemsInCart));
    } else if (const auto *error = state.get<ApiErrorState>()) {
        qCInfo(lcWay, "%s", qUtf8Printable(error->message));
    }
    fillCartCell();
}

// ---- layout ---------------------------------------------------------------

void WayPage::setBody(QWidget *body) {
    if (VideoPlayer *player = m_state->player(); player && !body->isAncestorOf(player->widget()))
        parkPlayer();
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}

// The player outlives every content: it waits hidden on the page between them.
void WayPage::parkPlayer() {
    if (VideoPlayer *player = m_state->player()) {
        player->widget()->hide();
        player->widget()->setParent(this);
    }
}

QWidget *WayPage::buildContent() {
    const S &s = S::of(this);
    const LorVanPageModel &model = *m_model;
    const DriveModel way = model.data();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wayContent"));
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wayScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *centring = new QHBoxLayout(inner);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("wayColumn"));
    column->setMaximumWidth(contentMaxWidth);
    centring->addWidget(column, 1);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    scroll->setWidget(inner);
    // Pulled more than 100 past the top: one reload per pull.
    auto *pull = new PullGesture(scroll);
    connect(pull, &PullGesture::distanceChanged, this, [this, last = qreal(0)](qreal distance) mutable {
        if (distance > pullToReload && last <= pullToReload)
            reload();
        last = distance;
    });
    outer->addWidget(scroll, 1);

    // 1. The video, on black, as high as the window's width allows.
    if (VideoPlayer *player = m_state->player()) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("playerBox"));
        box->setStyleSheet(QStringLiteral("QWidget#playerBox { background: black; }"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(player->widget());
        player->widget()->show();
        box->setFixedHeight(int(playerHeight(this)));
        m_playerBox = box;
        col->addWidget(box);
    }

    // 2. Project button, date, menu button, share button.
    auto *dateBar = new QWidget;
    dateBar->setObjectName(QStringLiteral("dateBar"));
    dateBar->setFixedHeight(60);
    auto *bar = new QHBoxLayout(dateBar);
    bar->setContentsMargins(sideGap - 4, 0, sideGap - 4, 0);
    bar->setSpacing(0);
    auto *projectCell = cellWidget(dateBar, QStringLiteral("projectCell"));
    projectCell->setFixedWidth(40);
    m_projectCell = projectCell;
    fillProjectCell();
    bar->addWidget(projectCell);
    const QString date = way.dateRecord();
    auto *dateLabel =
        textLabel(date.isEmpty() ? QStringLiteral("-- --") : u' ' + date, TextStyle::TitleSmall);
    dateLabel->setObjectName(QStringLiteral("recordDate"));
    dateLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(dateLabel, 1);
    if (m_state->bAuth) {
        auto *menu = iconButton(QStringLiteral("menuButton"), QStringLiteral("more_vert"),
                                QStringLiteral("More"), dateBar);
        menu->setFixedWidth(40);
        connect(menu, &QToolButton::clicked, this, [this] { openMenu(); });
        bar->addWidget(menu);
    } else {
        bar->addSpacing(40);
    }
    auto *shareButton =
        iconButton(QStringLiteral("shareButton"), QStringLiteral("share"), QStringLiteral("Share"), dateBar);
    shareButton->setFixedWidth(40);
    connect(shareButton, &QToolButton::clicked, this, &WayPage::share);
    bar->addWidget(shareButton);
    col->addWidget(dateBar);

    // 3 to 10: the blocks, 20 from the sides.
    auto *blocks = new QVBoxLayout;
    blocks->setContentsMargins(sideGap, 0, sideGap, 0);
    blocks->setSpacing(12);
    blocks->addWidget(new UserWidget(way.user().name(), [this] { openChannel(); }));
    blocks->addWidget(
        new AddressWidget(way.street(), way.geo().value_or(QStringLiteral("-")), [this](bool back) {
            if (back)
                playPlayer();
            else
                pausePlayer();
        }));
    if (way.raw()) {
        // The raw files block arrives with the raw upload work; until then its place is kept.
        auto *raw = new QWidget;
        raw->setObjectName(QStringLiteral("rawFilesBlock"));
        blocks->addWidget(raw);
    }
    blocks->addWidget(new TagsListWidget(way.tags()));
    blocks->addWidget(new TextInfoWidget(s.tech_task(), way.task().value_or(s.no_data())));
    blocks->addWidget(new TextInfoWidget(s.additionally(), way.extra().value_or(s.no_data())));
    if (way.raw()) {
        blocks->addWidget(new TextInfoWidget(s.comment_hidden(), way.comment().value_or(s.no_data())));
    }
    blocks->addSpacing(40);
    col->addLayout(blocks);
    col->addStretch();

    if (way.isForSale())
        outer->addWidget(buildSalePanel());
    return content;
}

QWidget *WayPage::buildSalePanel() {
    const S &s = S::of(this);
    const DriveModel way = m_model->data();
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("salePanel"));
    panel->setFixedHeight(150);
    panel->setStyleSheet(
        QStringLiteral("QFrame#salePanel { background: #1e1e1e; border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, -4);
    shadow->setColor(QColor(0, 0, 0, 170));
    panel->setGraphicsEffect(shadow);

    auto *centring = new QHBoxLayout(panel);
    centring->setContentsMargins(sideGap, 16, sideGap, 16);
    auto *inner = new QWidget;
    inner->setMaximumWidth(contentMaxWidth - 2 * sideGap);
    centring->addWidget(inner, 1);

    if (m_state->isPurchased) {
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = textLabel(s.in_library(), TextStyle::TitleMedium);
        text->setObjectName(QStringLiteral("inLibrary"));
        row->addWidget(text, 1);
        auto *view = new SimpleButton(
            s.view(), [this] { openPurchases(); }, 200, 45, 20);
        view->setObjectName(QStringLiteral("viewPurchases"));
        row->addWidget(view);
        return panel;
    }

    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *licence = textLabel(s.lorvan_only_lic(), TextStyle::BodyMedium);
    licence->setObjectName(QStringLiteral("licenceText"));
    licence->setWordWrap(true);
    column->addWidget(licence);
    auto *table = new QGridLayout;
    table->setHorizontalSpacing(8);
    table->setVerticalSpacing(6);
    table->setColumnStretch(0, 1);
    table->setColumnMinimumWidth(1, 80);
    table->setColumnMinimumWidth(2, 80);
    int row = 0;
    if (showsVideoDuration(way)) {
        auto *label = textLabel(s.video() + u':', TextStyle::BodyMedium);
        auto *time = textLabel(way.time(), TextStyle::TitleSmall);
        time->setObjectName(QStringLiteral("videoDuration"));
        table->addWidget(label, row, 1, Qt::AlignRight | Qt::AlignVCenter);
        table->addWidget(time, row, 2, Qt::AlignRight | Qt::AlignVCenter);
        ++row;
    }
    auto *cartCell = cellWidget(nullptr, QStringLiteral("cartCell"));
    m_cartCell = cartCell;
    fillCartCell();
    table->addWidget(cartCell, row, 0);
    auto *priceLabel = textLabel(s.price() + QStringLiteral(": "), TextStyle::BodyMedium);
    table->addWidget(priceLabel, row, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto *price = textLabel(priceText(way, m_model->user()), TextStyle::TitleMedium);
    price->setObjectName(QStringLiteral("price"));
    table->addWidget(price, row, 2, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(table);
    column->addStretch();
    return panel;
}

void WayPage::fillProjectCell() {
    if (!m_projectCell)
        return;
    if (m_state->projectBloc()->state().is<ApiAwaitState>()) {
        fillCell(m_projectCell, new Spinner(nullptr, 24), Qt::AlignCenter);
        return;
    }
    const bool inProject = m_state->bAppend;
    auto *button = iconButton(QStringLiteral("projectButton"),
                              inProject ? QStringLiteral("bookmark") : QStringLiteral("bookmark_add"),
                              QStringLiteral("Project"), nullptr);
    button->setProperty("inProject", inProject);
    connect(button, &QToolButton::clicked, this, [this] { toggleProject(); });
    fillCell(m_projectCell, button, Qt::AlignCenter);
}

void WayPage::fillCartCell() {
    if (!m_cartCell || !m_model)
        return;
    const S &s = S::of(this);
    if (!m_model->user()) {
        auto *hint = textLabel(s.login_required_for_cart(), TextStyle::BodyMedium);
        hint->setObjectName(QStringLiteral("loginForCart"));
        hint->setWordWrap(true);
        fillCell(m_cartCell, hint, Qt::Alignment());
        return;
    }
    if (m_state->cartBloc()->state().is<ApiAwaitState>()) {
        fillCell(m_cartCell, new Spinner(nullptr, 24), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    QWidget *control;
    if (m_state->isPurchased) {
        control = textLabel(QStringLiteral("В библиотеке"), TextStyle::BodyMedium);
    } else if (m_state->bAddedToCart) {
        control = new SimpleButtonBorder(
            s.remove_from_cart(),
            [this] {
                m_state->cartBloc()->add(Endpoints::Shop::removeFromCart(m_state->wayId()));
            },
            30);
        control->setObjectName(QStringLiteral("removeFromCart"));
    } else {
        control = new SimpleButton(
            s.add_to_cart(),
            [this] {
                m_state->cartBloc()->add(Endpoints::Shop::addToCart(m_state->wayId()));
            },
            200, 30, 20);
        control->setObjectName(QStringLiteral("addToCart"));
    }
    fillCell(m_cartCell, control, Qt::AlignLeft | Qt::AlignVCenter);
}

void WayPage::updateTitleButtons() {
    m_edit->setVisible(m_state->staff);
    const SimpleSuccessfulState *count = m_state->cartCounter()->state().get<SimpleSuccessfulState>();
    const int n = count ? count->value : 0;
    m_badge->setText(QString::number(n));
    m_badge->setVisible(n > 0);
}

void WayPage::resizeEvent(QResizeEvent *event) {
    Screen::resizeEvent(event);
    if (m_playerBox)
        m_playerBox->setFixedHeight(int(playerHeight(this)));
}

// ---- navigation and the player --------------------------------------------

void WayPage::goBack() {
    Router *router = Router::instance();
    if (!router || router->currentScreen() != this)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(Locations::home());
}

void WayPage::share() {
    ShareLink(Locations::wayPage(m_state->wayId()));
}

void WayPage::openChannel() {
    pausePlayer();
    if (Router *router = Router::instance(); router && m_model)
        router->push(Locations::profile(m_model->data().user().id()));
}

void WayPage::openPurchases() {
    if (Router *router = Router::instance())
        router->pushScreen(
            new NotBuiltPage(QStringLiteral("PurchasedPage"), QStringLiteral("Library of purchases")),
            QStringLiteral("purchases"));
}

QCoro::Task<> WayPage::openEdit() {
    QPointer<WayPage> self(this);
    Router *router = Router::instance();
    if (!router)
        co_return;
    pausePlayer();
    co_await router->pushScreen(new NotBuiltPage(QStringLiteral("ChangePage"),
                                                 QStringLiteral("Editing way %1").arg(m_state->wayId())),
                                QStringLiteral("change"));
    if (!self)
        co_return;
    requestPage();
}

QCoro::Task<> WayPage::openCart() {
    QPointer<WayPage> self(this);
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QVariant result = co_await router->pushScreen(
        new NotBuiltPage(QStringLiteral("CartPage"), QStringLiteral("The cart")), QStringLiteral("cart"));
    if (!self)
        co_return;
    m_state->cartBloc()->reset();
    if (result.typeId() == QMetaType::Bool && result.toBool())
        ShowSnackBar(S::of(this).success_payment(), 4);
    requestPage();
}

QCoro::Task<> WayPage::openMenu() {
    QPointer<WayPage> self(this);
    Router *router = Router::instance();
    if (!router)
        co_return;
    pausePlayer();
    co_await router->pushScreen(
        new NotBuiltPage(QStringLiteral("HiddenDataPage"),
                         QStringLiteral("Hiding and complaints for way %1").arg(m_state->wayId())),
        QStringLiteral("hidden"));
    if (!self)
        co_return;
    playPlayer();
}

void WayPage::pausePlayer() {
    if (VideoPlayer *player = m_state->player())
        player->pause();
}

void WayPage::playPlayer() {
    if (VideoPlayer *player = m_state->player(); player && !m_source.isEmpty())
        player->play();
}

void WayPage::setCovered(bool covered) {
    m_covered = covered;
    if (covered)
        pausePlayer();
}

void WayPage::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    QWidget *w = window();
    if (w != m_filteredWindow) {
        if (m_filteredWindow)
            m_filteredWindow->removeEventFilter(this);
        m_filteredWindow = w;
        w->installEventFilter(this);
    }
}

bool WayPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_filteredWindow && event->type() == QEvent::WindowStateChange &&
        m_filteredWindow->isMinimized())
        pausePlayer();
    return Screen::eventFilter(watched, event);
}
