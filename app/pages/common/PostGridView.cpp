/*
 * Lays out the model's rows as tiles of fixed height in equal columns, between an optional header
 * and footer, and scrolls everything with the vertical bar. tileRect gives a tile's place in the
 * unscrolled content; painting, hit testing and scrolling to a tile build on it, less the scroll
 * offset. When sizes or rows change, updateGeometries must run to renew the scroll range and move
 * the header and footer. More rows are asked for in two ways, by scrolling near the end and by a
 * deferred check for a viewport not yet filled, and both end in askForMore. Clicks and Enter both
 * end in tileActivated.
 */
#include "PostGridView.h"

#include "PagedWayModel.h"
#include "PostGridAccessible.h"
#include "ScrollPaging.h"
#include "controls/PullGesture.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <utility>

PostGridView::PostGridView(QWidget *parent)
    : QAbstractItemView(parent)
    , m_pull(new PullGesture(this)) {
    setObjectName(QStringLiteral("postGrid"));
    PostGridAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    // paintEvent works out the hovered tile from the cursor, so the viewport has to repaint as the
    // mouse enters and leaves; this attribute makes Qt do that.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_pull, &PullGesture::distanceChanged, this, [this] {
        // The strip covers the whole path of the pull disc, whose lower edge gets no further than
        // 60 pixels from the top. The tiles below need no repaint.
        viewport()->update(0, 0, viewport()->width(), 80);
        emit positionChanged(position());
    });
    connect(m_pull, &PullGesture::pulled, this, &PostGridView::pulled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { emit positionChanged(position()); });
    connect(this, &QAbstractItemView::clicked, this, &PostGridView::tileActivated);
    // The grid listens to its own signal, so scroll bar moves and pulls alike lead to the check
    // for the next page.
    connect(this, &PostGridView::positionChanged, this, [this] {
        if (extentAfter() < ScrollPaging::kLoadAhead)
            askForMore();
    });
}

void PostGridView::setModel(QAbstractItemModel *model) {
    // Has to come before the base call, while model() still returns the outgoing model; afterwards
    // its pages would go on scheduling checks here.
    if (auto *paged = qobject_cast<PagedWayModel *>(this->model()))
        paged->disconnect(this);
    QAbstractItemView::setModel(model);
    if (auto *paged = qobject_cast<PagedWayModel *>(model))
        connect(paged, &PagedWayModel::pageArrived, this, &PostGridView::scheduleFillCheck);
    // The new model may hold too few rows to fill the viewport, or none yet.
    scheduleFillCheck();
}

// Both ways of asking for more pass through here. It may be called at every scroll step near the
// end, so it is the model's canFetchMore that decides whether a request is made.
void PostGridView::askForMore() {
    if (model() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}

void PostGridView::scheduleFillCheck() {
    // exchange returns the old flag and sets it, so several requests before the timer fires lead
    // to one check.
    if (std::exchange(m_fillCheckPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that a page arriving during it can schedule the next one.
        m_fillCheckPending = false;
        fillCheck();
    });
}

// Covers what scrolling cannot: when the content is shorter than the viewport the bar has no
// range, never moves and would never ask for a page. Each page that arrives schedules another
// check, until the viewport is filled or the model has no more. A hidden grid asks for nothing;
// showEvent catches up.
void PostGridView::fillCheck() {
    if (isVisible() && ScrollPaging::wantsFill(position(), viewport()->height(), maxScrollExtent()))
        askForMore();
}

void PostGridView::showEvent(QShowEvent *event) {
    QAbstractItemView::showEvent(event);
    // Pages may have arrived while the grid was hidden.
    scheduleFillCheck();
}

int PostGridView::columnsFor(int width) {
    if (width <= 0)
        return 1;
    // n tiles and n - 1 gaps fill the width, so n tiles plus n gaps fill width + kGap. Rounding up
    // keeps a tile at or below the greatest width. If that were 300 with a gap of 10, a width of
    // 620 would give 630 / 310, rounded up to 3 columns of 200.
    return std::max(1, int(std::ceil(double(width + kGap) / double(kMaxTileWidth + kGap))));
}

void PostGridView::adopt(QWidget *widget) {
    if (!widget)
        return;
    // Shown unless the caller hid it on purpose.
    const bool hidden = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    // setParent hides the widget, which is why its visibility is noted before and set again after.
    widget->setParent(viewport());
    widget->setVisible(!hidden);
    // Lets eventFilter hear when the widget is shown, hidden or laid out anew.
    widget->installEventFilter(this);
}

void PostGridView::setHeader(QWidget *header) {
    m_header = header;
    adopt(header);
    updateGeometries();
}

void PostGridView::setFooter(QWidget *footer) {
    m_footer = footer;
    adopt(footer);
    updateGeometries();
}

bool PostGridView::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_header || watched == m_footer) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
         event->type() == QEvent::LayoutRequest)) {
        // The extras changed size or visibility: the tiles move.
        QTimer::singleShot(0, this, [this] {
            // The filter sees the event before the widget does. Waiting for the event loop means
            // the size hint is read after the widget has dealt with it.
            updateGeometries();
            viewport()->update();
        });
    }
    return QAbstractItemView::eventFilter(watched, event);
}

namespace {

// The height a header or footer asks for, within its own bounds.
int extraHeight(const QWidget *w) {
    if (!w || w->isHidden())
        return 0;
    const int hint = w->sizeHint().isValid() ? w->sizeHint().height() : 0;
    // The bounds win over the hint: a hint of 0 with a minimum of 48 gives 48, and a fixed height
    // gives exactly that height.
    return std::clamp(hint, w->minimumHeight(), w->maximumHeight());
}

} // namespace

// Includes the gap below the header, so an absent or hidden header leaves no empty band above the
// tiles.
int PostGridView::headerHeight() const {
    const int h = extraHeight(m_header);
    return h > 0 ? h + kGap : 0;
}

int PostGridView::tilesHeight() const {
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return 0;
    // Rounds up, so a part-filled last line counts: 7 tiles in 3 columns make (7 + 2) / 3 = 3
    // lines with 2 gaps between them.
    const int rows = (count + columns() - 1) / columns();
    return rows * kTileHeight + (rows - 1) * kGap;
}

int PostGridView::contentHeight() const {
    const int footer = extraHeight(m_footer) > 0 ? extraHeight(m_footer) + kGap : 0;
    return headerHeight() + tilesHeight() + footer;
}

void PostGridView::placeExtras() {
    const int offset = verticalOffset();
    if (m_header && !m_header->isHidden()) {
        // The header is at most 1000 wide and centred: in a viewport of 1200 it starts at 100.
        const int width = std::min(viewport()->width(), 1000);
        m_header->setGeometry((viewport()->width() - width) / 2, -offset, width, extraHeight(m_header));
    }
    if (m_footer && !m_footer->isHidden()) {
        const int h = extraHeight(m_footer);
        // Uses the same sum as contentHeight, so the footer ends where the scroll range ends.
        // Change the two together.
        m_footer->setGeometry(0, headerHeight() + tilesHeight() + kGap - offset, viewport()->width(), h);
    }
}

void PostGridView::scrollContentsBy(int dx, int dy) {
    QAbstractItemView::scrollContentsBy(dx, dy);
    // The header and footer are real child widgets, not painted content, so they have to be moved
    // at each scroll step.
    placeExtras();
}

qreal PostGridView::position() const {
    // Negative while the grid is pulled down past its top: a pull of 30 reads as -30. Listeners
    // thus follow scrolling and pulling through one number.
    return m_pull->distance() > 0 ? -m_pull->distance() : qreal(verticalScrollBar()->value());
}

int PostGridView::extentAfter() const {
    return verticalScrollBar()->maximum() - verticalScrollBar()->value();
}

int PostGridView::maxScrollExtent() const {
    return verticalScrollBar()->maximum();
}

// In content coordinates, header included and scrolling not; callers subtract verticalOffset to
// reach the viewport.
QRect PostGridView::tileRect(int row) const {
    const int n = columns();
    const double width = (double(viewport()->width()) - kGap * (n - 1)) / n;
    const int col = row % n;
    const int line = row / n;
    // Both edges are rounded, not the width, so rounding errors do not add up. With a viewport of
    // 1000, a gap of 10 and 3 columns, tiles run 0 to 327, 337 to 663 and 673 to 1000, and the
    // last meets the edge exactly.
    const int left = int(std::lround(col * (width + kGap)));
    const int right = int(std::lround(col * (width + kGap) + width));
    return QRect(left, headerHeight() + line * (kTileHeight + kGap), right - left, kTileHeight);
}

QRect PostGridView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    return tileRect(index.row()).translated(0, -verticalOffset());
}

void PostGridView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const QRect rect = tileRect(index.row());
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value();
    const int height = viewport()->height();
    // EnsureVisible moves the bar just when the tile sticks out at the top or bottom. The bar
    // clamps the value to its range, so the first and last lines need no special care.
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < top))
        bar->setValue(rect.top());
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() > top + height))
        bar->setValue(rect.bottom() - height + 1);
    else if (hint == PositionAtCenter)
        bar->setValue(rect.center().y() - height / 2);
    viewport()->update();
}

QModelIndex PostGridView::indexAt(const QPoint &point) const {
    if (!model())
        return {};
    const QPoint p = point + QPoint(0, verticalOffset());
    if (p.y() < headerHeight())
        return {};
    // Division finds the line but counts the gap below it as part of it; the contains test in the
    // loop turns away points in gaps.
    const int line = (p.y() - headerHeight()) / (kTileHeight + kGap);
    const int n = columns();
    for (int col = 0; col < n; ++col) {
        const int row = line * n + col;
        // Later columns have higher rows still, so the search can stop at the first one past the
        // end.
        if (row >= model()->rowCount(rootIndex()))
            break;
        if (tileRect(row).contains(p))
            return model()->index(row, 0, rootIndex());
    }
    return {};
}

void PostGridView::reset() {
    QAbstractItemView::reset();
    // A new list of the same height would otherwise keep the old offset, at its end
    // perhaps, where the wheel can no longer move it to ask for the next page.
    verticalScrollBar()->setValue(0);
}

QModelIndex PostGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return {};
    const int n = columns();
    // Whole lines that fit, at least one, times the columns, so paging keeps the column. If a line
    // with its gap took 310, a viewport of 950 with 4 columns would page by 3 * 4 = 12 tiles.
    const int perPage = std::max(1, viewport()->height() / (kTileHeight + kGap)) * n;
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // With no current tile, whichever key was pressed starts at the first one.
    if (row < 0)
        return model()->index(0, 0, rootIndex());
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        row -= 1;
        break;
    case MoveRight:
    case MoveNext:
        row += 1;
        break;
    case MoveUp:
        row -= n;
        break;
    case MoveDown:
        row += n;
        break;
    case MovePageUp:
        row -= perPage;
        break;
    case MovePageDown:
        row += perPage;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    }
    // Moves past an end stop at the first or last tile: down from row 7 of 10 in 4 columns gives
    // 11, clamped to 9.
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int PostGridView::horizontalOffset() const {
    return 0;
}

int PostGridView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool PostGridView::isIndexHidden(const QModelIndex &) const {
    return false;
}

void PostGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    // The view selects single tiles, so just the one under the middle of rect counts; a middle
    // that falls in a gap leaves the selection as it was.
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid() && selectionModel())
        selectionModel()->select(index, command);
}

QRegion PostGridView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

void PostGridView::updateGeometries() {
    QScrollBar *bar = verticalScrollBar();
    // Content of 2000 in a viewport of 800 scrolls from 0 to 1200; shorter content gives an empty
    // range. This comes before placeExtras because a smaller range can pull the value down, and
    // the extras are placed by that value.
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(60);
    // Not the item view's: it would fetch more whenever the last row shows, asking for a page
    // that just failed again at once. The grid has no editors to place.
    placeExtras();
}

void PostGridView::paintEvent(QPaintEvent *event) {
    if (!model())
        return;
    QPainter painter(viewport());
    const int count = model()->rowCount(rootIndex());
    const int n = columns();
    const int offset = verticalOffset();
    const QRect area = event->rect().translated(0, offset - headerHeight());
    // Only the lines that meet the area.
    const int firstLine = std::max(0, area.top() / (kTileHeight + kGap));
    const int lastLine = std::max(0, area.bottom() / (kTileHeight + kGap));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    for (int row = firstLine * n; row < std::min(count, (lastLine + 1) * n); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = tileRect(row).translated(0, -offset);
        // The region, not its bounding rect: a tile whose poster arrived repaints alone.
        if (!event->region().intersects(option.rect))
            continue;
        // One option serves all tiles of this paint, so the state is set afresh; otherwise focus
        // or hover would carry over to the next tile.
        option.state = QStyle::State_Enabled;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (underMouse() && option.rect.contains(mouse))
            option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    if (m_pull->distance() > 0) {
        // The pull shows as a green disc with the reload arrow coming down from the top,
        // full once the pull would reload.
        const qreal progress = std::min<qreal>(1.0, m_pull->distance() / PullGesture::kReloadDistance);
        // The disc slides from y = -40, just out of sight, to 20 at full progress, while its
        // opacity goes from 0.4 to 1. Halfway it sits at -10 with 0.7. It is drawn after the
        // tiles, so its opacity does not touch them.
        const QRectF disc(viewport()->width() / 2.0 - 20, -40 + 60 * progress, 40, 40);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.4 + 0.6 * progress);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::darkThemeData().secondary);
        painter.drawEllipse(disc);
        // Taking 8 from each side of the 40 pixel disc leaves 24, the size the icon is made in.
        painter.drawPixmap(disc.adjusted(8, 8, -8, -8).toRect(),
                           Icons::pixmap(QStringLiteral("refresh"), Theme::darkThemeData().onSurface, 24,
                                         devicePixelRatioF()));
    }
}

void PostGridView::resizeEvent(QResizeEvent *event) {
    QAbstractItemView::resizeEvent(event);
    // A new width can change the number of columns and so the height of the content, not just the
    // visible part.
    updateGeometries();
}

void PostGridView::keyPressEvent(QKeyEvent *event) {
    // Enter is taken here and not passed on, so a current tile is opened once, by the same signal
    // as a click. Without a current tile the key goes to the item view.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit tileActivated(currentIndex());
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void PostGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QAbstractItemView::currentChanged(current, previous);
    // The item view's own announcement names no tile: it does not know the grid's children.
    PostGridAccessible::announceCurrent(this);
}

void PostGridView::focusInEvent(QFocusEvent *event) {
    QAbstractItemView::focusInEvent(event);
    // After the widget's own focus event, which Qt sends once this returns.
    QMetaObject::invokeMethod(
        this, [this] { PostGridAccessible::announceCurrent(this); }, Qt::QueuedConnection);
}

void PostGridView::rowsInserted(const QModelIndex &parent, int start, int end) {
    // Not the item view's, which fetches more after rows come to a hidden view.
    Q_UNUSED(parent)
    Q_UNUSED(start)
    Q_UNUSED(end)
    updateGeometries();
    // Rows inserted in the middle push the later tiles along, so the whole viewport is repainted.
    viewport()->update();
}
