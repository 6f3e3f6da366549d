/*
 * Joins the feed's state to its widgets: the grid shows the state's model, and pulling, the reload
 * button, F5 and the retry signal all end in the state's reload(). The state's changed signal
 * leads back to refresh(), which picks what the body shows. rebuild() sets the texts and then
 * refreshes; it runs at the end of construction and after the filter dialog closes. Opening a tile
 * or the verification page goes through the router.
 */
#include "HomeModule.h"

#include "HomeFilterDialog.h"
#include "HomeModuleState.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/common/TileListBody.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/RawProgressList.h"
#include "pages/upload/RawProvider.h"
#include "theme/AppBar.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

HomeModule::HomeModule(HomeModuleState *state, QWidget *parent)
    : Screen(parent)
    , m_state(state)
    , m_bar(new AppBar(this))
    , m_filterButton(AppBar::iconButton(QStringLiteral("filter_list"), QStringLiteral("filter"), {}))
    , m_reloadButton(
          AppBar::iconButton(QStringLiteral("refresh"), QStringLiteral("reload"), QStringLiteral("F5")))
    , m_stack(new TileListBody(this))
    , m_noData(m_stack->noData())
    , m_grid(m_stack->grid())
    , m_delegate(m_stack->delegate())
    , m_uploads(m_stack->uploads()) {
    setObjectName(QStringLiteral("HomeModule"));
    LocaleProvider::shared().loadLocale();
    if (PostProvider *uploads = PostProvider::instance())
        m_uploads->addWidget(new PostProgressList(uploads));
    if (RawProvider *raws = RawProvider::instance())
        m_uploads->addWidget(new RawProgressList(raws));

    m_bar->addAction(m_reloadButton);
    m_bar->addAction(m_filterButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    // The state is used here without a check, so it must be non-null at construction; the later
    // handlers test m_state each time.
    m_grid->setModel(state->ways());
    connect(m_grid, &PostGridView::tileActivated, this,
            [this](const QModelIndex &index) { openTile(index.row()); });
    connect(m_grid, &PostGridView::pulled, this, [this] {
        if (m_state)
            m_state->reload();
    });
    connect(m_filterButton, &QToolButton::clicked, this, &HomeModule::openFilter);
    connect(m_reloadButton, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->reload();
    });
    // Anywhere in the window while the feed is shown (a hidden feed's shortcut does not fire).
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WindowShortcut);
    // The key goes through the button, so it does nothing while the button is disabled.
    connect(f5, &QShortcut::activated, m_reloadButton, &QToolButton::click);
    connect(m_stack, &TileListBody::retryRequested, this, [this] {
        if (m_state)
            m_state->reload();
    });

    connect(state, &HomeModuleState::changed, this, &HomeModule::refresh);
    connect(state, &HomeModuleState::needsVerification, this, &HomeModule::openVerification);
    setFocusProxy(m_grid);
    rebuild();
}

HomeModule::~HomeModule() = default;

void HomeModule::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    // Pages may have arrived before the window was on screen.
    refresh();
}

void HomeModule::openVerification() {
    // Over the main screen, so the user can go back to browsing; once while the page is up.
    Router *router = Router::instance();
    // The current screen contains this module only while no other screen stands over it, so a
    // signal that comes behind another page is ignored.
    if (router && router->currentScreen() && router->currentScreen()->isAncestorOf(this))
        router->push(Locations::verify());
}

HomeModule::Body HomeModule::body() const {
    // The cast holds only while Body numbers its values as the stack orders its pages.
    return static_cast<Body>(m_stack->currentIndex());
}

bool HomeModule::moreSpinnerVisible() const {
    return m_stack->moreSpinnerShown();
}

void HomeModule::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.lorvans());
    AppBar::setSpokenName(m_reloadButton, s.a11y_reload());
    m_noData->setText(s.no_data());
    m_filterButton->setToolTip(s.filter());
    refresh();
}

void HomeModule::refresh() {
    if (!m_state)
        return;
    // With no tiles: wait while a page is on its way, else say there is nothing.
    // A reload keeps the tiles in place: no spinner below them for it.
    m_stack->showList(m_state->ways()->rowCount() == 0,
                      m_state->loading() || (!m_state->failed() && m_state->pageLoading()),
                      m_state->pageLoading() && !m_state->reloading());
}

HomeFilterDialog *HomeModule::filterDialog() const {
    return m_dialog;
}

HomeFilterDialog *HomeModule::openFilter() {
    if (m_dialog)
        return m_dialog;
    m_dialog = new HomeFilterDialog(m_state, this);
    // The dialog deletes itself on closing, so a caller must not keep the returned pointer past
    // that.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished follows the cross and Esc alike, so the texts and the list are brought up to date
    // however the dialog is left.
    connect(m_dialog, &QDialog::finished, this, [this] { rebuild(); });
    // open() returns at once, so the caller gets a dialog that is still showing.
    m_dialog->open();
    return m_dialog;
}

void HomeModule::openTile(int row) {
    // The row is checked against the model as it is now, before at() reads it. The route carries
    // the tile's uuid, not its row.
    if (!m_state || row < 0 || row >= m_state->ways()->rowCount())
        return;
    if (Router *router = Router::instance())
        router->push(Locations::wayPage(m_state->ways()->at(row).uuid()));
}
