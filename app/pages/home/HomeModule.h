#pragma once
// The home feed module of the main screen: the title bar with the filter, and
// the grid of way tiles the state has received (or a spinner / "No data" while
// it has none). The state outlives the module; the module only shows it.

#include "main/Screen.h"

#include <QPointer>

class AppBar;
class HomeModuleState;
class HomeFilterDialog;
class PostButton;
class PostGridView;
class QLabel;
class TileListBody;
class QToolButton;
class QVBoxLayout;

class HomeModule : public Screen {
    Q_OBJECT
public:
    explicit HomeModule(HomeModuleState *state, QWidget *parent = nullptr);
    ~HomeModule() override;

    enum class Body { Spinner, NoData, Grid };
    Body body() const;

    HomeModuleState *state() const { return m_state; }
    PostGridView *grid() const { return m_grid; }
    PostButton *tileDelegate() const { return m_delegate; }
    QToolButton *filterButton() const { return m_filterButton; }
    QToolButton *reloadButton() const { return m_reloadButton; }
    // Where the upload progress lists go: above the tiles, scrolling with them.
    QVBoxLayout *uploadsArea() const { return m_uploads; }
    bool moreSpinnerVisible() const;
    HomeFilterDialog *filterDialog() const;

    // Opens the filter dialog (also from the title bar's button).
    HomeFilterDialog *openFilter();
    // The way page of the tile in row.
    void openTile(int row);

    void rebuild() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void openVerification();

    QPointer<HomeModuleState> m_state;
    AppBar *m_bar;
    QToolButton *m_filterButton;
    QToolButton *m_reloadButton;
    TileListBody *m_stack;
    QLabel *m_noData;
    PostGridView *m_grid;
    PostButton *m_delegate;
    QVBoxLayout *m_uploads;
    QPointer<HomeFilterDialog> m_dialog;
};
