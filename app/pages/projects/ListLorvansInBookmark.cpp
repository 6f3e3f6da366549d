/*
 * Shows one project's ways under a bar with its name and a share button. The state does the
 * loading; each changed signal runs showBody(), which builds a fresh body, either a waiting view
 * or a scrolling column of cards, and swaps it for the old one. Playing a card opens the way's
 * page, and the project is loaded again once that page has closed and this screen is back in
 * front.
 */
#include "ListLorvansInBookmark.h"

#include "ListLorvansInBookmarkState.h"
#include "classes/ShareLink.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/ProjectWayCard.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int wayListMaxWidth = 1000;
// Room the back arrow and the share button take at the sides of the title.
constexpr int titleSideRoom = 2 * 72;
} // namespace

ListLorvansInBookmark::ListLorvansInBookmark(const QString &projectId, QWidget *parent)
    : Screen(parent)
    , m_state(new ListLorvansInBookmarkState(projectId, this))
    , m_bar(new AppBar(this))
    , m_share(
          AppBar::iconButton(QStringLiteral("share"), QStringLiteral("shareProject"), S::of(nullptr).share()))
    , m_bodyLayout(new QVBoxLayout) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("ListLorvansInBookmark"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    m_bar->addAction(m_share);
    // A long name is cut to the bar, never widening the window.
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);

    connect(m_share, &QToolButton::clicked, this,
            [this] { ShareLink(Locations::projectShare(m_state->projectId())); });
    connect(m_state, &ListLorvansInBookmarkState::changed, this, &ListLorvansInBookmark::showBody);
    showBody();
}

void ListLorvansInBookmark::rebuild() {
    m_share->setToolTip(S::of(this).share());
    placeTitle();
}

// The name is shortened by hand to the window's width, less 144 for the two sides: a window 1000
// wide leaves 856 for the text, and one narrower than 144 leaves 0 instead of a negative width.
// Tooltip and accessible name keep the full text.
void ListLorvansInBookmark::placeTitle() {
    QLabel *title = m_bar->titleLabel();
    QString line = m_state->name();
    // Line breaks become spaces so that the title stays on one line.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    title->setText(title->fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, width() - titleSideRoom)));
    title->setToolTip(m_state->name());
    // The screen takes the keyboard itself; a reader says what it is.
    setAccessibleName(m_state->name().isEmpty() ? S::of(this).projects() : m_state->name());
}

void ListLorvansInBookmark::resizeEvent(QResizeEvent *event) {
    Screen::resizeEvent(event);
    // The shortened text depends on the width, so it is worked out again after each resize.
    placeTitle();
}

void ListLorvansInBookmark::openWay(const QString &wayId) {
    Router *router = Router::instance();
    if (!router)
        return;
    // The callback is tied to this screen and does not run if the screen has been destroyed
    // meanwhile. The check inside skips the reload when some other screen is now in front.
    QCoro::connect(router->push(Locations::wayPage(wayId)), this, [this, router] {
        if (router->currentScreen() == this)
            m_state->reload();
    });
}

// Builds the whole body anew on each change, so nothing may keep a pointer to a card or to the
// waiting view across a changed signal.
void ListLorvansInBookmark::showBody() {
    placeTitle();
    QWidget *body;
    if (m_state->pageLoading()) {
        auto *waiting = new WaitingBody(40);
        connect(waiting, &WaitingBody::retryRequested, m_state, &ListLorvansInBookmarkState::reload);
        body = waiting;
    } else {
        const CentredColumn page =
            centredColumn(QStringLiteral("projectWays"), wayListMaxWidth, QMargins(10, 10, 10, 10), 10);
        QScrollArea *scroll = page.scroll;
        QVBoxLayout *cards = page.column;
        for (const LorvanData &entry : m_state->ways()) {
            const ProjectWay way = entry.way();
            auto *card = new ProjectWayCard(way.uuid(), way.poster().poster250(), way.street());
            connect(card, &ProjectWayCard::playClicked, this,
                    [this](const QString &wayId) { openWay(wayId); });
            cards->addWidget(card);
        }
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        cards->addStretch();
        body = scroll;
    }
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        // Deletion waits for the event loop, because this can be reached from a signal of the old
        // body itself: the waiting view's retry calls reload(), and a change reported during that
        // call arrives here while the view is still emitting. Hiding it first keeps it from
        // showing beside its replacement.
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}
