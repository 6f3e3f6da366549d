#pragma once
// The grid of way tiles: columns of at most 550 wide sharing the width, 10
// between tiles both ways, every tile 270 high. Only the rows in view are
// painted. Scrolling past the top with the wheel or touchpad reports a negative
// position and, past the reload distance, pulled() once per gesture; Enter or a
// click opens a tile. A list that is replaced (a model reset) starts at its top.
//
// A model that can fetch more (PagedWayModel) is asked by the scroll rules (ScrollPaging):
// when less than kLoadAhead lies below the view, and after each page and on showing, while a
// list at its top is shorter than twice the view. The view's own fetching (whenever the last
// row shows) is not used: a failed page is asked for again by the next scroll, not at once.

#include <QAbstractItemView>

class PullGesture;

class PostGridView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 550;
    static constexpr int kGap = 10;
    static constexpr int kTileHeight = 270;

    explicit PostGridView(QWidget *parent = nullptr);

    // Widgets that scroll with the tiles: the header above them (at most 1000 wide,
    // centred), the footer below. Either takes no room while hidden.
    void setHeader(QWidget *header);
    void setFooter(QWidget *footer);
    QWidget *header() const { return m_header; }
    QWidget *footer() const { return m_footer; }

    // Columns for a width: as many as needed for none to pass kMaxTileWidth.
    static int columnsFor(int width);
    int columns() const { return columnsFor(viewport()->width()); }
    int contentHeight() const;

    // The scroll position as the feed sees it: the scroll bar's value, or minus
    // how far the view is pulled past its top.
    qreal position() const;
    // What still lies below the visible part.
    int extentAfter() const;
    // The largest scroll position.
    int maxScrollExtent() const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;
    void setModel(QAbstractItemModel *model) override;

    PullGesture *pullGesture() const { return m_pull; }

signals:
    // Every change of position(), pulls included.
    void positionChanged(qreal position);
    // Pulled past the top far enough to reload; once per gesture.
    void pulled();
    void tileActivated(const QModelIndex &index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // The tile's rect in content coordinates (not scrolled).
    QRect tileRect(int row) const;
    int headerHeight() const; // with the gap below it
    int tilesHeight() const;
    void placeExtras();
    void adopt(QWidget *widget);
    // The next page, when the model has one to give.
    void askForMore();
    // On the next turn of the event loop, once the extents include the new rows.
    void scheduleFillCheck();
    void fillCheck();

    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;

    PullGesture *m_pull;
    bool m_fillCheckPending = false;
};
