/*
 * Lays out the main screen by hand: one of three navigation widgets along an edge and the selected
 * module in the space left. A click on a destination or Ctrl+1 to Ctrl+5 goes to select(), which
 * replaces the module, while a resize goes through navigationFor() and, when the slot changes,
 * applyNavigation(). The feed's state is made once here and handed to every new HomeModule, so it
 * survives the switching that discards the modules.
 */
#include "Index.h"

#include "IndexNavigation.h"
#include "generated/S.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/map/MapModule.h"
#include "pages/profile/Profile.h"
#include "pages/projects/BookmarksModule.h"
#include "pages/search/SearchModule.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShortcut>

namespace {

constexpr int slideMs = 200;

// The order is shared with labels() and createModule(): position 3 is search in all three, so a
// change here must be made there as well.
const QList<IndexNavigation::Destination> &destinations() {
    static const QList<IndexNavigation::Destination> list = {
        {QStringLiteral("home"), QStringLiteral("home")},
        {QStringLiteral("bookmark_border"), QStringLiteral("bookmark")},
        {QStringLiteral("map"), QStringLiteral("map")},
        {QStringLiteral("search"), QStringLiteral("search")},
        {QStringLiteral("person_outline"), QStringLiteral("person")},
    };
    return list;
}

QStringList labels() {
    const S &s = S::of(nullptr);
    return {s.home(), s.bookmarks(), s.map(), s.search(), s.profile()};
}

// The module comes back without a parent, so the caller must adopt it. An index outside 0 to 4
// gives null.
Screen *createModule(int index, HomeModuleState *home) {
    switch (index) {
    case 0:
        return new HomeModule(home);
    case 1:
        return new BookmarksModule;
    case 2:
        return new MapModule;
    case 3:
        return new SearchModule(QString());
    case 4:
        return new Profile(QStringLiteral("-1"));
    }
    return nullptr;
}

} // namespace

Index::Index(QWidget *parent)
    : Screen(parent)
    , m_bar(new IndexNavigation(IndexNavigation::Shape::Bar, destinations(), this))
    , m_compactRail(new IndexNavigation(IndexNavigation::Shape::CompactRail, destinations(), this))
    , m_extendedRail(new IndexNavigation(IndexNavigation::Shape::ExtendedRail, destinations(), this))
    , m_home(new HomeModuleState(this)) {
    setObjectName(QStringLiteral("index"));
    // The feed's state outlives its module: its messages are shown from here.
    showNotices(m_home, this);
    // All three are kept up to date even while hidden, so whichever a new width calls for already
    // marks the right destination.
    for (IndexNavigation *nav : {m_bar, m_compactRail, m_extendedRail}) {
        nav->hide();
        nav->setSelected(m_selected);
        connect(nav, &IndexNavigation::destinationChosen, this, &Index::select);
    }
    for (int i = 0; i < ModuleCount; ++i) {
        // The digit keys have consecutive codes: i = 0 gives Ctrl+1 and i = 4 gives Ctrl+5.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(shortcut, &QShortcut::activated, this, [this, i] { select(i); });
    }
    m_module = createModule(m_selected, m_home);
    m_module->setParent(this);
    m_navigation = navigationFor(width());
    applyNavigation(false);
    rebuild();
}

// For example, 599 gets the bottom bar, 600 the compact rail, 840 the extended rail and 1200 the
// wide one.
Index::Navigation Index::navigationFor(int width) {
    if (width < 600)
        return Navigation::BottomBar;
    if (width < 840)
        return Navigation::CompactRail;
    if (width < 1200)
        return Navigation::ExtendedRail;
    return Navigation::WideRail;
}

void Index::select(int index) {
    if (index < 0 || index >= ModuleCount)
        return;
    if (index == m_selected && m_module) {
        m_module->update();
        return;
    }
    m_selected = index;
    for (IndexNavigation *nav : {m_bar, m_compactRail, m_extendedRail})
        nav->setSelected(index);
    // The module left behind loses its state: the new one starts from scratch.
    QWidget *focus = focusWidget();
    // Worked out before the delete, since a focused widget inside the old module dies with it.
    // Focus on a navigation button stays there, so keyboard users can keep moving through the
    // destinations; otherwise the new module takes it.
    const bool navHadFocus = focus && focus != m_module && !(m_module && m_module->isAncestorOf(focus));
    if (m_module)
        delete m_module.data();
    m_module = createModule(index, m_home);
    m_module->setParent(this);
    m_module->setGeometry(bodyRect());
    // Below the navigation, so a rail that is still sliding in is drawn over the body. A child
    // added to a visible parent stays hidden until show() is called.
    m_module->lower();
    m_module->show();
    if (!navHadFocus)
        m_module->setFocus();
}

void Index::rebuild() {
    const QStringList texts = labels();
    for (IndexNavigation *nav : {m_bar, m_compactRail, m_extendedRail})
        nav->setLabels(texts);
    if (m_module)
        m_module->rebuild();
}

IndexNavigation *Index::navigationWidget(Navigation navigation) const {
    switch (navigation) {
    case Navigation::BottomBar:
        return m_bar;
    case Navigation::CompactRail:
        return m_compactRail;
    // Both wide slots use one widget; they differ only in the trailing accent.
    case Navigation::ExtendedRail:
    case Navigation::WideRail:
        return m_extendedRail;
    }
    return m_extendedRail;
}

QRect Index::navigationRect(Navigation navigation) const {
    const IndexNavigation *nav = navigationWidget(navigation);
    if (navigation == Navigation::BottomBar)
        return QRect(0, height() - nav->thickness(), width(), nav->thickness());
    return QRect(0, 0, nav->thickness(), height());
}

// At 1000 by 700 the extended rail takes 265, leaving a body 735 wide that starts at x = 265. qMax
// keeps the size from going negative in a window smaller than the navigation.
QRect Index::bodyRect() const {
    const QRect nav = navigationRect(m_navigation);
    if (m_navigation == Navigation::BottomBar)
        return QRect(0, 0, width(), qMax(0, height() - nav.height()));
    return QRect(nav.width(), 0, qMax(0, width() - nav.width()), height());
}

// Swaps in the widget for m_navigation, which the caller must have set already.
void Index::applyNavigation(bool animate) {
    if (m_slide)
        m_slide->stop();
    IndexNavigation *shown = navigationWidget(m_navigation);
    for (IndexNavigation *nav : {m_bar, m_compactRail, m_extendedRail}) {
        if (nav != shown)
            nav->hide();
    }
    m_extendedRail->setTrailingVisible(m_navigation == Navigation::WideRail);
    // Read before show(), which would make it true every time. Going from the extended to the wide
    // rail keeps the same widget, so nothing slides.
    const bool wasShown = shown->isVisibleTo(this);
    placeChildren();
    shown->show();
    shown->raise();
    if (!animate || wasShown)
        return;
    // The rails come in from the left, the bar up from the bottom; the body is
    // already in its place.
    const QRect target = navigationRect(m_navigation);
    const QPoint from =
        m_navigation == Navigation::BottomBar ? QPoint(0, height()) : QPoint(-target.width(), 0);
    shown->move(from);
    auto *slide = new QPropertyAnimation(shown, "pos", shown);
    slide->setDuration(slideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(from);
    slide->setEndValue(target.topLeft());
    m_slide = slide;
    // The animation deletes itself when it ends or is stopped, and the guarded m_slide then
    // becomes null.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// A running slide is stopped first, because it would carry the navigation on to an end point
// computed for the old size.
void Index::placeChildren() {
    if (m_slide)
        m_slide->stop();
    navigationWidget(m_navigation)->setGeometry(navigationRect(m_navigation));
    if (m_module)
        m_module->setGeometry(bodyRect());
}

void Index::resizeEvent(QResizeEvent *event) {
    Screen::resizeEvent(event);
    const Navigation wanted = navigationFor(event->size().width());
    if (wanted != m_navigation) {
        m_navigation = wanted;
        // The first layout puts the navigation in place; later changes of slot slide.
        applyNavigation(m_laidOut);
    } else {
        placeChildren();
    }
    m_laidOut = true;
}

// Fills whatever the children leave uncovered, such as the strip a sliding rail has not reached
// yet.
void Index::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Theme::darkThemeData().primary);
}
