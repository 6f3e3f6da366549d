/*
 * Joins a paged grid of tiles to the state that fills it: the grid reads the state's model and
 * carries the channel header above the tiles and a spinner below them. Changes in the state come
 * back through refresh(), which updates the header and the spinner. User actions go the other way,
 * to the state's reload() or to the router.
 */
#include "SelectProfile.h"

#include "ChangeProfilePage.h"
#include "SelectProfileState.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "widgets/ChannelHeader.h"

#include <QCoro/QCoroTask>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 1200;
}

SelectProfile::SelectProfile(const QString &id, QWidget *parent)
    : Screen(parent)
    , m_state(new SelectProfileState(id, this))
    , m_bar(new AppBar(this))
    , m_pencil(AppBar::iconButton(QStringLiteral("edit"), QStringLiteral("editProfile"), QString()))
    , m_grid(new PostGridView(this))
    , m_delegate(new PostButton(m_grid))
    , m_header(new ChannelHeader(m_state))
    , m_moreSpinner(new Spinner(this, 28)) {
    setObjectName(QStringLiteral("SelectProfile"));
    if (m_state->isOwn()) {
        m_bar->addAction(m_pencil);
    } else {
        // The pencil exists on every channel page, because rebuild() sets its tooltip without
        // asking whose page it is. Here it is not put in the bar, so it gets this page as parent,
        // which deletes it in the end, and stays hidden.
        m_pencil->setParent(this);
        m_pencil->hide();
    }

    m_grid->setModel(m_state->ways());
    m_grid->setItemDelegate(m_delegate);
    m_grid->setHeader(m_header);
    m_moreSpinner->hide();
    m_grid->setFooter(m_moreSpinner);
    m_grid->setMaximumWidth(kMaxWidth);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(body, 1);

    connect(m_pencil, &QToolButton::clicked, this, [this] { edit(); });
    connect(m_grid, &PostGridView::tileActivated, this,
            [this](const QModelIndex &index) { openTile(index.row()); });
    // Pulling down and the refresh key below both lead to the same reload().
    connect(m_grid, &PostGridView::pulled, m_state, &SelectProfileState::reload);
    connect(m_state, &SelectProfileState::changed, this, &SelectProfile::refresh);
    showNotices(m_state, this);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, m_state, &SelectProfileState::reload);
    setFocusProxy(m_grid);
    rebuild();
}

// Brings the header and the spinner up to date each time the page is shown.
void SelectProfile::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    refresh();
}

void SelectProfile::rebuild() {
    m_bar->setTitle(S::of(this).profile());
    m_pencil->setToolTip(S::of(this).edit());
    refresh();
}

void SelectProfile::refresh() {
    m_header->refresh();
    // The spinner stands for further tiles at the end of the list. During a reload the wait is for
    // page 1, so pageLoading() and reloading() both true keeps it hidden.
    m_moreSpinner->setVisible(m_state->pageLoading() && !m_state->reloading());
}

void SelectProfile::edit() {
    Router *router = Router::instance();
    if (!router)
        return;
    // The list reloads when the editor closes, whether or not anything was saved, as no result is
    // looked at. Passing this as context drops the callback if the page is gone by then.
    QCoro::connect(router->pushScreen(new ChangeProfilePage, QStringLiteral("ChangeProfilePage")), this,
                   [this] { m_state->reload(); });
}

void SelectProfile::openTile(int row) {
    // An invalid index has row -1, and at() needs a row the model holds: with 20 tiles, 0 to 19
    // pass and 20 is turned away.
    if (row < 0 || row >= m_state->ways()->rowCount())
        return;
    if (Router *router = Router::instance())
        router->push(Locations::wayPage(m_state->ways()->at(row).uuid()));
}
