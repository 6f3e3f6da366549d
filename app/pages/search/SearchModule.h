#pragma once
// The search: a search box in the title bar and the ways found as the feed's
// tiles, paged as the list scrolls. It is the main screen's search module (an
// empty text) and a screen of its own that a tag chip pushes with the tag's name.

#include "main/Screen.h"

class AppBar;
class PostButton;
class PostGridView;
class QLabel;
class QLineEdit;
class TileListBody;
class QToolButton;
class SearchModuleState;
class SimpleInputFieldContainer;

class SearchModule : public Screen {
    Q_OBJECT
public:
    explicit SearchModule(const QString &initial, QWidget *parent = nullptr);

    enum class Body { Spinner, NoData, Grid };
    Body body() const;

    SearchModuleState *state() const { return m_state; }
    PostGridView *grid() const { return m_grid; }
    PostButton *tileDelegate() const { return m_delegate; }
    QLineEdit *searchField() const;
    SimpleInputFieldContainer *searchBox() const { return m_box; }
    QToolButton *reloadButton() const { return m_reloadButton; }
    bool moreSpinnerVisible() const;

    // The way page of the tile in row.
    void openTile(int row);

    void rebuild() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    SearchModuleState *m_state;
    AppBar *m_bar;
    SimpleInputFieldContainer *m_box;
    QToolButton *m_reloadButton;
    TileListBody *m_stack;
    QLabel *m_noData;
    PostGridView *m_grid;
    PostButton *m_delegate;
};
