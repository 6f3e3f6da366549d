#pragma once
// The map's controller in its three uses (the main screen's map, a user's map, the
// surroundings of one way): the position sent with the marker request, what the map
// shows, the type filter, the markers, the place search and the two delays.
//
// The first marker request asks for what the map opens on (a way's place, the saved
// position, else the default request position); afterwards the request position changes
// only at the end of a drag or pinch, and the markers are asked 400 ms after the last
// such end.

#include "common/ScreenState.h"
#include "map/TileMath.h"
#include "records/MarkerModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class ApiPostBloc;
class ApiState;
class Debounce;
class PlaceSearch;

class MapModuleState : public ScreenState {
    Q_OBJECT
public:
    static constexpr double kDefaultLat = 55.75291;
    static constexpr double kDefaultLng = 37.621564;
    static constexpr double kDefaultRequestZoom = 4.0;
    static constexpr double kDefaultMapZoom = 14.0;
    static constexpr int kMarkerDelayMs = 400;

    // At most one of place (a way's "POINT (lng lat)") and userId is given.
    MapModuleState(const std::optional<QString> &place, const std::optional<QString> &userId,
                   QObject *parent = nullptr);

    std::optional<QString> place() const { return m_place; }
    std::optional<QString> userId() const { return m_userId; }
    double requestLat() const { return m_requestLat; }
    double requestLng() const { return m_requestLng; }
    double requestZoom() const { return m_requestZoom; }
    const MapCamera &camera() const { return m_camera; }
    int filterType() const { return m_filterType; }
    QString forPay() const { return m_forPay; }
    const QList<MarkerModel> &markers() const { return m_markers; }
    PlaceSearch *search() const { return m_search; }
    Debounce *markerTimer() const { return m_time; }
    ApiPostBloc *bloc() const { return m_bloc; }
    // The start position has been read (or there was none to read).
    bool started() const { return m_started; }

    // What the map shows now, as the view reports it.
    void setCamera(const MapCamera &camera);
    // The end of a drag or pinch on the map now showing camera.
    void gestureEnded(const MapCamera &camera);
    // The mouse button went up: the position is saved.
    void released(const MapCamera &camera);
    void chooseFilter(int index);
    void requestMarkers();

signals:
    // The map should show camera (start position, a chosen place).
    void moveTo(const MapCamera &camera);
    void markersChanged();

private:
    void start();
    // The start position is known (none: the default stays).
    void begin(const std::optional<MapCamera> &shown);
    void onState(const ApiState &state);
    void save();

    std::optional<QString> m_place;
    std::optional<QString> m_userId;
    double m_requestLat = kDefaultLat;
    double m_requestLng = kDefaultLng;
    double m_requestZoom = kDefaultRequestZoom;
    MapCamera m_camera;
    int m_filterType = -1;
    QString m_forPay;
    QList<MarkerModel> m_markers;
    PlaceSearch *m_search;
    Debounce *m_time;
    ApiPostBloc *m_bloc;
    bool m_started = false;
    bool m_asked = false;
    bool m_moved = false;
};
