/*
 * Keeps the camera, the chosen point and its address in step while the map moves. Restoring the
 * saved position and asking for an address both run asynchronously and report through changed(). A
 * drag only moves the point, while letting go or choosing a search result also saves the camera
 * and starts a reverse request. Those requests are numbered, and an answer counts only while its
 * number is the latest.
 */
#include "AddMapState.h"

#include "api/Nominatim.h"
#include "common/Log.h"
#include "map/SavedPosition.h"
#include "pages/map/PlaceSearch.h"

#include <QVariantMap>

AddMapState::AddMapState(QObject *parent)
    : QObject(parent)
    , m_camera(LatLng(kDefaultLat, kDefaultLng), kDefaultZoom)
    , m_search(new PlaceSearch(QStringLiteral("picker search"), this)) {
    // The camera moves first, because the saved position and the address request are both taken
    // from m_camera. The zoom stays as it was.
    connect(m_search, &PlaceSearch::chosen, this, [this](const LatLng &point) {
        m_camera.setCenter(point);
        emit moveTo(m_camera);
        m_geo = m_camera.center();
        saveGeoAndZoom();
    });
    start();
}

void AddMapState::start() {
    QCoro::connect(SavedPosition::read(), this, [this](const std::optional<MapCamera> &saved) {
        m_started = true;
        if (saved) {
            // Only the camera is restored. m_geo is left alone, so a saved position by itself
            // chooses no point.
            m_camera = *saved;
            emit moveTo(m_camera);
        }
        emit changed();
    });
}

void AddMapState::setCamera(const MapCamera &camera) {
    m_camera = camera;
}

void AddMapState::followCenter(const MapCamera &camera) {
    m_camera = camera;
    m_geo = camera.center();
}

void AddMapState::released(const MapCamera &camera) {
    m_camera = camera;
    m_geo = camera.center();
    saveGeoAndZoom();
}

void AddMapState::saveGeoAndZoom() {
    qCInfo(lcMap, "saveGeoAndZoom");
    SavedPosition::write(m_camera);
    reverse(m_camera.center());
}

void AddMapState::requestAddress() {
    m_geo = m_camera.center();
    reverse(m_camera.center());
}

void AddMapState::reverse(LatLng point) {
    // After two quick calls the serials are 1 and 2, and m_reverseSerial is 2, so a late answer to
    // the first is dropped.
    const quint64 serial = ++m_reverseSerial;
    m_address = Address::Waiting;
    emit changed();
    QCoro::connect(
        Nominatim::shared().address(point.latitude(), point.longitude(), QStringLiteral("picker reverse")),
        this, [this, serial, point](const std::optional<Nominatim::Read<AddressModel>> &answer) {
            showAddress(serial, point, answer);
        });
}

void AddMapState::showAddress(quint64 serial, LatLng point,
                              const std::optional<Nominatim::Read<AddressModel>> &answer) {
    // A newer rest of the map asked since: its answer is the one to show.
    if (!answer || serial != m_reverseSerial)
        return;
    if (!*answer) {
        m_address = Address::Failed;
        m_addressError = answer->error();
        emit changed();
        return;
    }
    m_geo = point;
    m_addressStr = (*answer)->getAddress();
    m_address = Address::Shown;
    emit changed();
}

// "geo" is missing when no point is chosen, so a reader must test for it; "street" and "search"
// are there even when empty.
QVariantMap AddMapState::result() const {
    QVariantMap out;
    if (m_geo)
        out.insert(QStringLiteral("geo"), QVariant::fromValue(*m_geo));
    out.insert(QStringLiteral("street"), m_addressStr);
    out.insert(QStringLiteral("search"), m_search->searchStr());
    return out;
}

void AddMapState::clear() {
    m_geo.reset();
    m_addressStr.clear();
    emit changed();
}
