/*
 * Builds the page for hiding a way or its author and for opening the complaint form. The hiding
 * buttons call HiddenDataPageState, whose changed signal comes back to showWaiting(); the
 * complaint button pushes a ComplainPage through the Router. The widgets are made once, without
 * texts, and rebuild() fills these in, so it can run again at any time after construction.
 */
#include "HiddenDataPage.h"

#include "ComplainPage.h"
#include "HiddenDataPageState.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/Labels.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Limits of the column, in pixels. On a page 1240 wide without a scroll bar, the side margins of
// 20 leave 1200; the column takes 800 of it and stands in the middle.
constexpr int hiddenPageMinWidth = 250;
constexpr int hiddenPageMaxWidth = 800;
} // namespace

HiddenDataPage::HiddenDataPage(const QString &wayId, const QString &authorId, bool ownWay, QWidget *parent)
    : Screen(parent)
    , m_state(new HiddenDataPageState(wayId, authorId, this))
    , m_bar(new AppBar(this))
    , m_hideWay(new SimpleButton(
          QString(), [this] { m_state->hideWay(); }, 340, 45, 20))
    , m_hideAuthor(new SimpleButton(
          QString(), [this] { m_state->hideAuthor(); }, 340, 45, 20))
    , m_title(textLabel(QString(), TextStyle::TitleSmall))
    , m_note(textLabel(QString(), TextStyle::BodySmall))
    , m_complain(new SimpleButton(
          QString(), [this] { openComplaint(); }, 200, 45, 20)) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("HiddenDataPage"));
    setAutoFillBackground(true);
    m_hideWay->setObjectName(QStringLiteral("hideWay"));
    m_hideAuthor->setObjectName(QStringLiteral("hideAuthor"));
    m_complain->setObjectName(QStringLiteral("openComplaint"));

    auto *column = new QWidget;
    column->setMinimumWidth(hiddenPageMinWidth);
    column->setMaximumWidth(hiddenPageMaxWidth);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 20, 0, 0);
    col->setSpacing(12);
    m_title->setWordWrap(true);
    col->addWidget(m_title);
    m_note->setWordWrap(true);
    col->addWidget(m_note);
    col->addWidget(m_hideWay, 0, Qt::AlignHCenter);
    col->addWidget(m_hideAuthor, 0, Qt::AlignHCenter);
    // Hidden rather than left out, so rebuild(), showWaiting() and the accessors find valid
    // pointers for one's own way too. The note and the complaint button stay.
    if (ownWay) {
        m_title->hide();
        m_hideWay->hide();
        m_hideAuthor->hide();
    }
    col->addSpacing(50);
    col->addWidget(m_complain, 0, Qt::AlignHCenter);
    col->addSpacing(50);
    col->addStretch();

    auto *inner = new QWidget;
    auto *centring = new QHBoxLayout(inner);
    centring->setContentsMargins(20, 0, 20, 0);
    centring->addWidget(column, 1);
    auto *scroll = new QScrollArea;
    // The controls inside take the keyboard, and scroll into view as they do.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the labels wrap and the page scrolls only up
    // and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(scroll, 1);

    connect(m_state, &HiddenDataPageState::changed, this, &HiddenDataPage::showWaiting);
    // A hidden widget cannot take the focus, so for one's own way it goes to the complaint button.
    setFocusProxy(ownWay ? m_complain : m_hideWay);
    rebuild();
}

void HiddenDataPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.content_management());
    m_title->setText(s.hiding_about());
    m_note->setText(s.hiding_complain_note());
    for (const auto &[button, text] :
         {std::pair{m_hideWay, s.hide_way()}, std::pair{m_hideAuthor, s.hide_author()},
          std::pair{m_complain, s.complain()}}) {
        button->setText(text);
        button->update();
    }
}

// While a hiding request runs, both hiding buttons rest.
void HiddenDataPage::showWaiting() {
    // The complaint button is left enabled, as the form sends through a state of its own.
    const bool waiting = m_state->waiting();
    m_hideWay->setEnabled(!waiting);
    m_hideAuthor->setEnabled(!waiting);
}

// The button's callback drops the returned task; a QCoro task starts at once and runs on without
// its owner. When the form is already on top, this page is no longer the current screen, so a
// second press opens no second form. Nothing after the await uses the page.
QCoro::Task<> HiddenDataPage::openComplaint() {
    Router *router = Router::instance();
    if (!router || router->currentScreen() != this)
        co_return;
    const QString routeName = QStringLiteral("ComplainPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new ComplainPage(m_state->wayId()), routeName);
    co_await pushing;
}

// The strings are taken by value, so the coroutine keeps its own copies: references could dangle
// once it is suspended and the caller has gone on. Without a Router it finishes at once and no
// page is made.
QCoro::Task<> openHiddenDataPage(QString wayId, QString authorId, bool ownWay) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString routeName = QStringLiteral("HiddenDataPage");
    QCoro::Task<QVariant> pushing =
        router->pushScreen(new HiddenDataPage(wayId, authorId, ownWay), routeName);
    co_await pushing;
}
