#include "MapModuleState.h"

#include "PlaceSearch.h"
#include "api/ApiPostBloc.h"
#include "api/ApiState.h"
#include "api/endpoints/Ways.h"
#include "common/Debounce.h"
#include "common/Log.h"
#include "generated/S.h"
#include "map/SavedPosition.h"
#include "records/MapMarkersRequest.h"
#include "records/PlaceText.h"

MapModuleState::MapModuleState(const std::optional<QString> &place, const std::optional<QString> &userId,
                               QObject *parent)
    : ScreenState(parent)
    , m_place(place)
    , m_userId(userId)
    , m_camera(LatLng(kDefaultLat, kDefaultLng), kDefaultMapZoom)
    , m_forPay(S::of(nullptr).on_sale())
    , m_search(new PlaceSearch(QStringLiteral("map search"), this))
    , m_time(new Debounce(kMarkerDelayMs, this))
    , m_bloc(new ApiPostBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &MapModuleState::onState);
    connect(m_time, &Debounce::fired, this, &MapModuleState::requestMarkers);
    connect(m_search, &PlaceSearch::chosen, this, [this](const LatLng &point) {
        m_camera.setCenter(point);
        emit moveTo(m_camera);
        save();
    });
    start();
}

// The first request waits for the start position: it asks for the area the map opens
// on, not for the default one, which would leave a map restored elsewhere empty.
void MapModuleState::start() {
    if (!m_place) {
        QCoro::connect(SavedPosition::read(), this,
                       [this](const std::optional<MapCamera> &saved) { begin(saved); });
        return;
    }
    std::optional<MapCamera> shown;
    const auto point = parsePointToLatLng(*m_place);
    if (point)
        shown = MapCamera(*point, kDefaultMapZoom);
    else
        qCInfo(lcMap, "%s", qUtf8Printable(point.error().message()));
    begin(shown);
}

void MapModuleState::begin(const std::optional<MapCamera> &shown) {
    m_started = true;
    // A drag that ended before the store answered shows where the user wants to be.
    if (shown && !m_moved) {
        m_camera = *shown;
        m_requestLat = shown->center().latitude();
        m_requestLng = shown->center().longitude();
        m_requestZoom = shown->zoom();
        emit moveTo(m_camera);
    }
    // A gesture or a filter that asked meanwhile already carries the newer position.
    if (!m_asked)
        requestMarkers();
}

void MapModuleState::requestMarkers() {
    m_asked = true;
    m_bloc->add(Endpoints::Ways::map(m_requestLat, m_requestLng, m_requestZoom, m_userId, m_filterType));
}

void MapModuleState::setCamera(const MapCamera &camera) {
    m_camera = camera;
}

void MapModuleState::gestureEnded(const MapCamera &camera) {
    m_moved = true;
    m_camera = camera;
    m_requestZoom = camera.zoom();
    m_requestLat = camera.center().latitude();
    m_requestLng = camera.center().longitude();
    save();
    m_time->restart();
}

void MapModuleState::released(const MapCamera &camera) {
    m_camera = camera;
    save();
}

void MapModuleState::save() {
    SavedPosition::write(m_camera);
}

void MapModuleState::chooseFilter(int index) {
    m_filterType = index - 1;
    m_markers.clear();
    emit markersChanged();
    requestMarkers();
}

void MapModuleState::onState(const ApiState &state) {
    if (const auto *error = state.get<ApiErrorState>()) {
        tell(QStringLiteral(" ") + error->message, 3);
        return;
    }
    // An answer that is not markers fails with the bad-answer text, as above.
    const MapMarkersRequest *answer = state.answer<MapMarkersRequest>();
    if (!answer)
        return;
    m_markers = markersOf(*answer);
    emit markersChanged();
}
