#pragma once
// A long column of cards shown through a model, each card a real widget (with its buttons,
// focus and tab order) made only while its row is in view or near it, so a library of
// thousands of purchases costs what a screenful costs and asks only for the posters it
// shows. Rows may differ in height: the caller says how tall a row is at a width, and the
// view keeps the rows' offsets. The column is at most maxRowWidth wide, centred.

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class CardListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(const QModelIndex &index)>;
    using RowHeight = std::function<int(const QModelIndex &index, int width)>;

    CardListView(Factory factory, RowHeight rowHeight, int spacing, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    void setMaxRowWidth(int width);
    void setMargins(const QMargins &margins);

    // The row widgets that exist now, in row order.
    QList<QWidget *> rowWidgets() const;
    // The widget of the row, or null when the row is not made (out of view).
    QWidget *rowWidget(int row) const;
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
    void syncRows();
    void dropRows();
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
