#pragma once
// The map of ways: poster markers over the tile map, the place search and the type
// filter. Three uses with the same code: the main screen's module (no title bar), a
// user's map (title "Map Select User") and the surroundings of one way (title "Nearby",
// no place search).

#include "main/Screen.h"

#include <QPointer>
#include <optional>

class AppBar;
class HomeFilterDialog;
class MapModuleState;
class MarkerLayer;
class PlaceSearchBar;
class QToolButton;
class TileLoader;
class TileMapView;

class MapModule : public Screen {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 20;

    // At most one of place and userId; loader null: the shared tile loader.
    explicit MapModule(const std::optional<QString> &place = std::nullopt,
                       const std::optional<QString> &userId = std::nullopt, TileLoader *loader = nullptr,
                       QWidget *parent = nullptr);

    MapModuleState *state() const { return m_state; }
    TileMapView *map() const { return m_map; }
    MarkerLayer *markerLayer() const { return m_markers; }
    PlaceSearchBar *searchBar() const { return m_search; }
    QToolButton *filterButton() const { return m_filter; }
    AppBar *appBar() const { return m_bar; }
    HomeFilterDialog *filterDialog() const;
    void openFilter();

    void rebuild() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverlays();
    void openWay(const QString &uuid);

    MapModuleState *m_state;
    AppBar *m_bar = nullptr;
    QWidget *m_frame;
    TileMapView *m_map;
    MarkerLayer *m_markers;
    QToolButton *m_filter;
    PlaceSearchBar *m_search = nullptr;
    // The dialog is a child: it goes in QObject's destructor, after this one's, where a slot
    // of ours clearing the pointer would write into a destroyed object.
    QPointer<HomeFilterDialog> m_dialog;
};
