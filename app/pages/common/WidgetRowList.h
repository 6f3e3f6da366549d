#pragma once
// A long list shown through a model: each row a real widget (with its buttons, focus and
// tab order), made only for the rows in view and a few around them, so ten thousand rows
// cost what a screenful costs. A factory makes a row's widget from its index; when the model
// changes, the rows concerned are made again. Rows have one height, or the height a function
// gives for a row at the column's width (the list keeps the rows' offsets). The rows stand
// in a column at most maxRowWidth wide, centred.

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class WidgetRowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(const QModelIndex &index)>;
    using RowHeight = std::function<int(const QModelIndex &index, int width)>;

    WidgetRowList(Factory factory, int rowHeight, int spacing, QWidget *parent = nullptr);
    WidgetRowList(Factory factory, RowHeight rowHeight, int spacing, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    void setMaxRowWidth(int width);
    void setMargins(const QMargins &margins);

    // The row widgets that exist now, in row order.
    QList<QWidget *> rowWidgets() const;
    // The widget of the row, or null when the row is not made (out of view).
    QWidget *rowWidget(int row) const;
    // Scrolls so that the row is in view.
    void scrollToRow(int row);
    // Where the row stands, in the viewport's coordinates.
    QRect rowRect(int row) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;

private:
    int rowCount() const;
    int columnWidth() const;
    // Measures every row again at the column's width (a new model, a new width).
    void measure();
    void updateScrollRange();
    // Makes the rows in view (and a few around them), drops the others, places them all.
    void syncRows();
    // Drops the made rows (all, or those in [first, last]); the focus is noted to come back.
    void dropRows(int first = 0, int last = -1);
    void chainTabOrder();
    void focusChanged(QWidget *now);

    Factory m_factory;
    RowHeight m_rowHeight;
    int m_spacing;
    int m_maxRowWidth = QWIDGETSIZE_MAX;
    QMargins m_margins;
    QPointer<QAbstractItemModel> m_model;
    // Top of each row from the top of the content, and one past the last row's end.
    std::vector<qint64> m_tops;
    int m_measuredWidth = -1;
    std::map<int, QWidget *> m_rows;
    // A row whose focused control was dropped with it: its new widget gets the focus back.
    int m_focusRow = -1;
    QString m_focusName;
};
