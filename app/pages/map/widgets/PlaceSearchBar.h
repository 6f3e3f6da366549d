#pragma once
// The place search over a map: the search box (at most 800 wide, centred at the top, with
// room for an optional button at its right) and, below it while shown, the results panel:
// a scrolling list of result buttons (a view over the results: only those in view are
// made), an idle icon while the box is empty, a spinner while
// a search runs, or a line saying nothing was found or what went wrong.

#include <QWidget>

class PlaceSearch;
class QLabel;
class QModelIndex;
class QLineEdit;
class QStackedLayout;
class QStringListModel;
class SimpleInputFieldContainer;
class Spinner;
class WidgetRowList;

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
    // Result buttons made now (those in view), in order.
    QList<QWidget *> resultButtons() const;
    WidgetRowList *resultList() const { return m_results; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QWidget *makeResult(const QModelIndex &index);

    PlaceSearch *m_search;
    SimpleInputFieldContainer *m_box;
    QWidget *m_trailing;
    bool m_greenBox;
    QWidget *m_row;
    QWidget *m_panel;
    QStackedLayout *m_pages;
    QStringListModel *m_resultTexts;
    WidgetRowList *m_results;
    QLabel *m_idle;
    QLabel *m_message;
    Spinner *m_spinner;
};
