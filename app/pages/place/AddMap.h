#pragma once
// The place picker: a full-window map under a fixed pin in its middle. The author moves
// the map under the pin (drag, zoom, place search); each time the map comes to rest the
// address of the point under the pin is asked and shown. "Save" hands back the point,
// the address and the search text; the close button hands back nothing.

#include "main/Screen.h"

class AddMapState;
class PlaceSearchBar;
class QLabel;
class QToolButton;
class SimpleButton;
class TileLoader;
class TileMapView;

class AddMap : public Screen {
    Q_OBJECT
public:
    explicit AddMap(TileLoader *loader = nullptr, QWidget *parent = nullptr);

    AddMapState *state() const { return m_state; }
    TileMapView *map() const { return m_map; }
    PlaceSearchBar *searchBar() const { return m_search; }
    QLabel *addressLabel() const { return m_address; }
    SimpleButton *saveButton() const { return m_save; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *pin() const { return m_pin; }

    void save();
    // The cross and every way back close the picker handing back nothing.
    void goBack() override;
    bool hasOwnClose() const override { return true; }
    void rebuild() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeLayers();
    void showAddress();

    AddMapState *m_state;
    TileMapView *m_map;
    QLabel *m_pin;
    QWidget *m_addressPanel;
    QLabel *m_address;
    QWidget *m_bar;
    SimpleButton *m_save;
    QToolButton *m_close;
    PlaceSearchBar *m_search;
    bool m_askedFirstAddress = false;
};
