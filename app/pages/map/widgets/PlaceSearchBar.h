#pragma once
// The place search over a map: the search box (at most 800 wide, centred at the top, with
// room for an optional button at its right) and, below it while shown, the results panel:
// a scrolling list of result buttons, an idle icon while the box is empty, a spinner while
// a search runs, or a line saying nothing was found or what went wrong.

#include <QWidget>

class PlaceSearch;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SimpleInputFieldContainer;
class Spinner;

class PlaceSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kRowHeight = 60;
    static constexpr int kPanelTop = 70;
    static constexpr int kItemHeight = 100;

    // trailing: a button at the right end of the row (the map's filter), or null.
    // greenBox: the picker's look, the box on the theme's green gradient.
    PlaceSearchBar(PlaceSearch *search, const QString &label, QWidget *trailing, bool greenBox,
                   QWidget *parent = nullptr);

    QLineEdit *lineEdit() const;
    void setLabel(const QString &label);
    // The overlay covers only the row and, while shown, the panel; the rest of the map
    // under it keeps its mouse.
    void place(const QSize &mapSize);
    QWidget *panel() const { return m_panel; }
    // Result buttons shown now, in order.
    QList<QWidget *> resultButtons() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    PlaceSearch *m_search;
    SimpleInputFieldContainer *m_box;
    QWidget *m_trailing;
    bool m_greenBox;
    QWidget *m_row;
    QWidget *m_panel;
    QStackedLayout *m_pages;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_idle;
    QLabel *m_message;
    Spinner *m_spinner;
};
