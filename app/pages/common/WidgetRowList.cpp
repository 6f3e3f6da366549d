/*
 * Keeps a map from row number to live widget and brings it in line with the scroll position.
 * Scrolling, resizing, showing and model changes all end in syncRows(), which drops rows out of
 * range, asks the factory for the missing ones and places what is left. Where the content height
 * or the view can change, updateScrollRange() runs first, since syncRows() reads the scroll bar's
 * value. Structural model changes discard each made row, because the map's row numbers no longer
 * hold. Focus lost with a dropped row is remembered by row and object name until that row is made
 * again.
 */
#include "WidgetRowList.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {
// Rows made beyond each edge of the view, so a short scroll finds them ready.
constexpr int kOverscanRows = 2;
constexpr int kScrollStep = 20;
} // namespace

WidgetRowList::WidgetRowList(Factory factory, int rowHeight, int spacing, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_factory(std::move(factory))
    , m_rowHeight(rowHeight)
    , m_spacing(spacing) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

void WidgetRowList::setModel(QAbstractItemModel *model) {
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // The old rows go while the row numbers still belong to the old model.
    dropRows();
    m_model = model;
    if (model) {
        const auto structure = [this] {
            dropRows();
            updateScrollRange();
            syncRows();
        };
        connect(model, &QAbstractItemModel::modelReset, this, structure);
        connect(model, &QAbstractItemModel::rowsInserted, this, structure);
        connect(model, &QAbstractItemModel::rowsRemoved, this, structure);
        connect(model, &QAbstractItemModel::rowsMoved, this, structure);
        connect(model, &QAbstractItemModel::layoutChanged, this, structure);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // Only the changed rows are made again; the other widgets keep their state.
                    dropRows(topLeft.row(), bottomRight.row());
                    syncRows();
                });
    }
    updateScrollRange();
    syncRows();
}

void WidgetRowList::setMaxRowWidth(int width) {
    m_maxRowWidth = width;
    syncRows();
}

void WidgetRowList::setMargins(const QMargins &margins) {
    m_margins = margins;
    updateScrollRange();
    syncRows();
}

// The model is held by a QPointer, so a destroyed model counts as no rows.
int WidgetRowList::rowCount() const {
    return m_model ? m_model->rowCount() : 0;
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
    const QRect area = viewport()->rect().marginsRemoved(m_margins);
    const int width = std::max(0, std::min(m_maxRowWidth, area.width()));
    const int x = area.left() + (area.width() - width) / 2;
    // With rows 40 high, spacing 10, a top margin of 5 and the bar at 100, row 3 stands at 5 + 150
    // - 100 = 55.
    const int y = m_margins.top() + row * (m_rowHeight + m_spacing) - verticalScrollBar()->value();
    return QRect(x, y, width, m_rowHeight);
}

void WidgetRowList::scrollToRow(int row) {
    const QRect r = rowRect(row);
    QScrollBar *bar = verticalScrollBar();
    // A row cut off above ends up one top margin below the edge; for row 0 the sum comes to
    // exactly 0. Below, the 1 is added because QRect::bottom() is the last pixel inside the row. A
    // row fully in view moves nothing.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - m_margins.top());
    else if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1 + m_margins.bottom());
}

void WidgetRowList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    syncRows();
}

// The distances are not needed: each row widget gets its place anew from the bar's value.
void WidgetRowList::scrollContentsBy(int, int) {
    syncRows();
}

void WidgetRowList::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollRange();
    syncRows();
}

void WidgetRowList::updateScrollRange() {
    const int n = rowCount();
    // Summed in 64 bits, since many rows can pass the range of int; the result is clamped to what
    // the bar can hold. There is one gap fewer than rows, and none for an empty list.
    const qint64 content = m_margins.top() + m_margins.bottom() + qint64(n) * m_rowHeight +
                           qint64(std::max(0, n - 1)) * m_spacing;
    const int page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, int(std::clamp<qint64>(content - page, 0, std::numeric_limits<int>::max())));
}

void WidgetRowList::syncRows() {
    const int n = rowCount();
    // Used as a divisor below, so row height and spacing together must be above zero.
    const int pitch = m_rowHeight + m_spacing;
    const int top = verticalScrollBar()->value() - m_margins.top();
    // With a pitch of 50, no margins, the bar at 500 and a view 300 high, rows 10 to 16 are
    // touched and rows 8 to 18 are made, if there are that many.
    const int first = std::max(0, top / pitch - kOverscanRows);
    const int last = std::min(n - 1, (top + viewport()->height()) / pitch + kOverscanRows);

    // Rows out of view go, but not the one holding the keyboard focus: dropping it would
    // throw the focus out of the list while the wheel scrolls.
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const bool keep = it->first >= first && it->first <= last && it->first < n;
        if (keep || (it->first < n && focus && it->second->isAncestorOf(focus))) {
            ++it;
            continue;
        }
        QWidget *gone = it->second;
        gone->hide();
        gone->deleteLater();
        it = m_rows.erase(it);
    }
    bool made = false;
    for (int row = first; row <= last && m_model; ++row) {
        if (m_rows.count(row))
            continue;
        QWidget *widget = m_factory(m_model->index(row, 0));
        if (!widget)
            continue;
        // The viewport takes ownership. Reparenting also hides a widget, so each one is shown
        // explicitly below.
        widget->setParent(viewport());
        m_rows.emplace(row, widget);
        made = true;
        // The control is found again by its object name, else the row itself takes the focus if it
        // accepts any. With neither, the note stays for a later widget of this row. The target is
        // also the context of the queued call, so the call lapses if the target is deleted first.
        if (row == m_focusRow) {
            QWidget *target = m_focusName.isEmpty() ? nullptr : widget->findChild<QWidget *>(m_focusName);
            if (!target && widget->focusPolicy() != Qt::NoFocus)
                target = widget;
            if (target) {
                m_focusRow = -1;
                // Once placed and shown below.
                QMetaObject::invokeMethod(
                    target, [target] { target->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
            }
        }
    }
    for (const auto &[row, widget] : m_rows) {
        widget->setGeometry(rowRect(row));
        widget->show();
    }
    if (made)
        chainTabOrder();
}

// A negative last means no upper bound, so the default arguments drop every row.
void WidgetRowList::dropRows(int first, int last) {
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->first < first || (last >= 0 && it->first > last)) {
            ++it;
            continue;
        }
        QWidget *gone = it->second;
        // Noted before hide(), which takes the focus away from the row.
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
    // Null means that no widget of the application has the focus now.
    if (!now)
        return;
    for (const auto &[row, widget] : m_rows) {
        if (widget == now || widget->isAncestorOf(now)) {
            // Tab walked into a row at the edge: bring it into view (and the next ones into being).
            scrollToRow(row);
            // Scrolling may have added or erased rows in the map, so the loop must not go on.
            return;
        }
    }
}
