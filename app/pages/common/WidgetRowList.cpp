/*
 * Turns row heights into offsets, offsets into a scroll range, and the scroll position into the
 * set of row widgets that exist. A change of model, width or margins goes through
 * updateScrollRange() and then syncRows(), both of which call measure() first; plain scrolling
 * runs syncRows() alone. Widgets and offsets are kept by row number, so a change of structure
 * drops the widgets and forces a new measurement. Focus lost with a dropped row is noted and given
 * back when syncRows() makes that row again.
 */
#include "WidgetRowList.h"

#include <QAbstractItemModel>

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {
// Rows made beyond each edge of the view, so a short scroll or a Tab finds them ready.
constexpr int kOverscanRows = 2;
constexpr int kScrollStep = 20;
} // namespace

WidgetRowList::WidgetRowList(Factory factory, int rowHeight, int spacing, QWidget *parent)
    : WidgetRowList(
          std::move(factory), [rowHeight](const QModelIndex &, int) { return rowHeight; }, spacing, parent) {}

WidgetRowList::WidgetRowList(Factory factory, RowHeight rowHeight, int spacing, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_factory(std::move(factory))
    , m_rowHeight(std::move(rowHeight))
    , m_spacing(spacing) {
    setFrameShape(QFrame::NoFrame);
    // The rows take the keyboard, and scroll into view as they do.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

void WidgetRowList::setModel(QAbstractItemModel *model) {
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    dropRows();
    m_model = model;
    if (model) {
        // Insertions, removals and moves shift row numbers, so no entry of m_rows can be kept. The
        // width goes to -1 because a reset or a move may leave the row count as it was, and
        // measure() would then keep the old offsets.
        const auto structure = [this] {
            dropRows();
            m_measuredWidth = -1;
            updateScrollRange();
            syncRows();
        };
        connect(model, &QAbstractItemModel::modelReset, this, structure);
        connect(model, &QAbstractItemModel::rowsInserted, this, structure);
        connect(model, &QAbstractItemModel::rowsRemoved, this, structure);
        connect(model, &QAbstractItemModel::rowsMoved, this, structure);
        connect(model, &QAbstractItemModel::layoutChanged, this, structure);
        // A changed row is made again (and measured again: its height may follow its data).
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    dropRows(topLeft.row(), bottomRight.row());
                    m_measuredWidth = -1;
                    updateScrollRange();
                    syncRows();
                });
    }
    m_measuredWidth = -1;
    updateScrollRange();
    syncRows();
}

void WidgetRowList::setMaxRowWidth(int width) {
    m_maxRowWidth = width;
    updateScrollRange();
    syncRows();
}

void WidgetRowList::setMargins(const QMargins &margins) {
    m_margins = margins;
    updateScrollRange();
    syncRows();
}

int WidgetRowList::rowCount() const {
    return m_model ? m_model->rowCount() : 0;
}

int WidgetRowList::columnWidth() const {
    const int area = viewport()->width() - m_margins.left() - m_margins.right();
    return std::max(0, std::min(m_maxRowWidth, area));
}

void WidgetRowList::measure() {
    const int width = columnWidth();
    // syncRows() comes here on every scroll step, so nothing is measured while width and row count
    // stand. Heights that change for another reason need m_measuredWidth set to -1 first.
    if (width == m_measuredWidth && m_tops.size() == size_t(rowCount()) + 1)
        return;
    m_measuredWidth = width;
    const int n = rowCount();
    // One entry more than there are rows, so a row's end is the next entry. Three rows of 40 with
    // spacing 10 give 0, 50, 100, 150; an empty list gives a single 0, which keeps back() valid.
    m_tops.assign(size_t(n) + 1, 0);
    qint64 y = 0;
    for (int row = 0; row < n; ++row) {
        m_tops[size_t(row)] = y;
        y += m_rowHeight(m_model->index(row, 0), width) + m_spacing;
    }
    m_tops[size_t(n)] = y;
}

QList<QWidget *> WidgetRowList::rowWidgets() const {
    QList<QWidget *> out;
    for (const auto &[row, widget] : m_rows)
        out.append(widget);
    return out;
}

QWidget *WidgetRowList::rowWidget(int row) const {
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : it->second;
}

QRect WidgetRowList::rowRect(int row) const {
    if (row < 0 || size_t(row) + 1 >= m_tops.size())
        return {};
    const int width = columnWidth();
    const int left =
        m_margins.left() + (viewport()->width() - m_margins.left() - m_margins.right() - width) / 2;
    const qint64 top = m_margins.top() + m_tops[size_t(row)] - verticalScrollBar()->value();
    const qint64 height = m_tops[size_t(row) + 1] - m_tops[size_t(row)] - m_spacing;
    // Offsets are 64-bit but a QRect holds ints: a row very far from the view is clamped to 2^30
    // either way instead of overflowing.
    return QRect(left, int(std::clamp<qint64>(top, -(qint64(1) << 30), qint64(1) << 30)), width, int(height));
}

void WidgetRowList::scrollToRow(int row) {
    const QRect r = rowRect(row);
    if (r.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    // The row lands one margin inside the edge it had crossed. In a view 300 high with a bottom
    // margin of 10, a row from 250 to 329 scrolls by 329 - 300 + 1 + 10 = 40. The std::min keeps a
    // row taller than the view from being pushed past its own top.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - m_margins.top());
    else if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() +
                      std::min(r.top(), r.bottom() - viewport()->height() + 1 + m_margins.bottom()));
}

void WidgetRowList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    syncRows();
}

void WidgetRowList::scrollContentsBy(int, int) {
    syncRows();
}

void WidgetRowList::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollRange();
    syncRows();
}

void WidgetRowList::updateScrollRange() {
    measure();
    // The last row's spacing is taken off again; for an empty list that would be negative, hence
    // the floor of 0.
    const qint64 content =
        m_margins.top() + m_margins.bottom() + std::max<qint64>(0, m_tops.back() - m_spacing);
    const int page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(page);
    // Shrinking the range can move the bar's value, which calls scrollContentsBy() and so
    // syncRows() from in here; the offsets are already measured by then.
    bar->setRange(0, int(std::clamp<qint64>(content - page, 0, std::numeric_limits<int>::max())));
}

void WidgetRowList::syncRows() {
    measure();
    const int n = rowCount();
    const qint64 top = qint64(verticalScrollBar()->value()) - m_margins.top();
    const qint64 bottom = top + viewport()->height();
    // The first row whose end lies below the top of the view, and the last that starts above its bottom.
    const auto begin = m_tops.begin();
    const auto end = begin + n;
    // The first search runs over row ends, the second over row tops. With offsets 0, 50, 100, 150,
    // no margins, a view 60 high and the bar at 60, it finds rows 1 and 2, and the overscan widens
    // that to 0 to 2. With no rows, last becomes -1 and nothing is made.
    const int firstInView = int(std::upper_bound(begin + 1, end + 1, top) - begin) - 1;
    const int lastInView = int(std::lower_bound(begin, end, bottom) - begin) - 1;
    const int first = std::max(0, firstInView - kOverscanRows);
    const int last = std::min(n - 1, lastInView + kOverscanRows);

    // Rows out of view go, but not the one holding the keyboard focus.
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const bool keep = it->first >= first && it->first <= last && it->first < n;
        if (keep || (it->first < n && focus && it->second->isAncestorOf(focus))) {
            ++it;
            continue;
        }
        QWidget *gone = it->second;
        // deleteLater() waits for the event loop, so the widget is hidden now or it would stay on
        // screen at its old place.
        gone->hide();
        gone->deleteLater();
        it = m_rows.erase(it);
    }
    bool made = false;
    for (int row = first; row <= last && m_model; ++row) {
        if (m_rows.count(row))
            continue;
        // A null from the factory leaves no entry, so the row is asked for again at the next sync.
        QWidget *widget = m_factory(m_model->index(row, 0));
        if (!widget)
            continue;
        widget->setParent(viewport());
        m_rows.emplace(row, widget);
        made = true;
        if (row == m_focusRow) {
            QWidget *target = m_focusName.isEmpty() ? nullptr : widget->findChild<QWidget *>(m_focusName);
            if (!target && widget->focusPolicy() != Qt::NoFocus)
                target = widget;
            if (target) {
                // Cleared only once a target is found. The call is queued with the target as its
                // context, so it is dropped if the widget is deleted before it runs.
                m_focusRow = -1;
                // Once placed and shown below.
                QMetaObject::invokeMethod(
                    target, [target] { target->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
            }
        }
    }
    // Kept rows are placed too: nothing moves the viewport's children on a scroll but this loop.
    // New ones also need show(), since setParent() leaves a widget hidden.
    for (const auto &[row, widget] : m_rows) {
        widget->setGeometry(rowRect(row));
        widget->show();
    }
    if (made)
        chainTabOrder();
}

void WidgetRowList::dropRows(int first, int last) {
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->first < first || (last >= 0 && it->first > last)) {
            ++it;
            continue;
        }
        QWidget *gone = it->second;
        if (focus && (gone == focus || gone->isAncestorOf(focus))) {
            m_focusRow = it->first;
            m_focusName = focus->objectName();
        }
        // A click inside the row may be what changed the model: it goes once that is over.
        gone->hide();
        gone->deleteLater();
        it = m_rows.erase(it);
    }
}

void WidgetRowList::chainTabOrder() {
    // Rows are made as they come into view, in any order; Tab goes by row.
    QWidget *previous = nullptr;
    for (const auto &[row, widget] : m_rows) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void WidgetRowList::focusChanged(QWidget *now) {
    if (!now)
        return;
    for (const auto &[row, widget] : m_rows) {
        if (widget == now || widget->isAncestorOf(now)) {
            // Tab walked into a row at the edge: bring it into view (and the next ones into being).
            scrollToRow(row);
            // Scrolling may have run syncRows() and erased entries of m_rows, so the loop must not
            // go on.
            return;
        }
    }
}
