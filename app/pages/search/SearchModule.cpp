/*
 * Puts a search box above a list of result tiles and ties both to a state object that does the
 * searching. Typed text goes into the state, and its change signal comes back to refresh(), which
 * chooses the body from the row count and the loading flags. A pull, the reload button, F5 and a
 * retry all end in the state's one reload(). Activating a tile pushes its way page on the router.
 */
#include "SearchModule.h"

#include "SearchModuleState.h"
#include "controls/SimpleInputFieldContainer.h"
#include "controls/TextEditingController.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/common/TileListBody.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kSearchBoxHeight = 40;
// Shorter initial texts (none, or a letter) are for the user to complete: the box takes the focus.
constexpr int kFocusBelowLength = 2;
} // namespace

// The order of the members matters: the box's callback and the connections use m_state, and
// m_noData, m_grid and m_delegate are taken out of m_stack. The state sends its first request
// while it is being constructed, before changed() is connected here; the rebuild() at the end
// shows whatever it has reached by then.
SearchModule::SearchModule(const QString &initial, QWidget *parent)
    : Screen(parent)
    , m_state(new SearchModuleState(initial, this))
    , m_bar(new AppBar(this))
    , m_box(new SimpleInputFieldContainer([this](const QString &text) { m_state->type(text); }, QString(),
                                          QStringLiteral("search"), new TextEditingController(initial, this)))
    , m_reloadButton(
          AppBar::iconButton(QStringLiteral("refresh"), QStringLiteral("reload"), QStringLiteral("F5")))
    , m_stack(new TileListBody(this))
    , m_noData(m_stack->noData())
    , m_grid(m_stack->grid())
    , m_delegate(m_stack->delegate()) {
    setObjectName(QStringLiteral("SearchModule"));
    if (PostProvider *uploads = PostProvider::instance())
        m_stack->uploads()->addWidget(new PostProgressList(uploads));

    m_box->setObjectName(QStringLiteral("searchBox"));
    m_box->setFixedHeight(kSearchBoxHeight);
    m_bar->setTitleWidget(m_box);
    m_bar->addAction(m_reloadButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    m_delegate->setSaleBadgeShown(false);
    m_grid->setModel(m_state->ways());
    connect(m_grid, &PostGridView::tileActivated, this,
            [this](const QModelIndex &index) { openTile(index.row()); });
    connect(m_grid, &PostGridView::pulled, m_state, &SearchModuleState::reload);
    connect(m_reloadButton, &QToolButton::clicked, m_state, &SearchModuleState::reload);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WindowShortcut);
    // The key goes through the button's click(), so F5 and the mouse take the same path, and a
    // disabled button would stop both.
    connect(f5, &QShortcut::activated, m_reloadButton, &QToolButton::click);
    connect(m_stack, &TileListBody::retryRequested, m_state, &SearchModuleState::reload);
    // Enter in the box moves on to the results.
    connect(m_box->lineEdit(), &QLineEdit::returnPressed, m_grid, [this] {
        // With no results the focus stays in the box, where the text can be corrected.
        if (m_state->ways()->rowCount() > 0)
            m_grid->setFocus();
    });

    connect(m_state, &SearchModuleState::changed, this, &SearchModule::refresh);
    showNotices(m_state, this);
    // An initial text of "" or "a" puts the cursor in the box; "ab" or a whole tag name hands the
    // focus to the results.
    if (initial.size() < kFocusBelowLength)
        setFirstField(m_box->lineEdit());
    else
        setFocusProxy(m_grid);
    rebuild();
}

QLineEdit *SearchModule::searchField() const {
    return m_box->lineEdit();
}

void SearchModule::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    refresh();
}

SearchModule::Body SearchModule::body() const {
    // The values of Body must keep the order of the stack's pages: index 0 is read as Spinner, 1
    // as NoData, 2 as Grid.
    return static_cast<Body>(m_stack->currentIndex());
}

bool SearchModule::moreSpinnerVisible() const {
    return m_stack->moreSpinnerShown();
}

void SearchModule::rebuild() {
    const S &s = S::of(this);
    m_box->setLabel(s.search_of_list());
    AppBar::setSpokenName(m_reloadButton, s.a11y_reload());
    m_noData->setText(s.no_data());
    refresh();
}

// Safe to repeat, as it only reads the state. With 20 tiles shown and a reload under way it passes
// "not empty", "loading" and "no spinner below"; for a further page of the same list the last one
// becomes true.
void SearchModule::refresh() {
    // A reload keeps the results in place: no spinner below them for it.
    m_stack->showList(m_state->ways()->rowCount() == 0, m_state->loading(),
                      m_state->pageLoading() && !m_state->reloading());
}

void SearchModule::openTile(int row) {
    // The method is public, so the row may come from elsewhere than the grid: with 20 tiles, 0 to
    // 19 open a page and -1 or 20 do nothing.
    if (row < 0 || row >= m_state->ways()->rowCount())
        return;
    if (Router *router = Router::instance())
        router->push(Locations::wayPage(m_state->ways()->at(row).uuid()));
}
