#pragma once
// The place picker's controller: the map position (saved and restored with every map's),
// the chosen point, its address from reverse geocoding on every rest of the map, and the
// place search.

#include "api/Nominatim.h"
#include "map/TileMath.h"
#include "records/LatLng.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class PlaceSearch;

class AddMapState : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultLat = 59.93;
    static constexpr double kDefaultLng = 30.31;
    static constexpr double kDefaultZoom = 14.0;

    enum class Address { Initial, Waiting, Shown, Failed };

    explicit AddMapState(QObject *parent = nullptr);

    const MapCamera &camera() const { return m_camera; }
    std::optional<LatLng> geo() const { return m_geo; }
    QString addressStr() const { return m_addressStr; }
    Address address() const { return m_address; }
    // The error text of the last reverse request, when it failed.
    QString addressError() const { return m_addressError; }
    PlaceSearch *search() const { return m_search; }
    bool started() const { return m_started; }

    // The map's position as the view reports it.
    void setCamera(const MapCamera &camera);
    // A drag or pinch started or moved: the point under the marker is the centre.
    void followCenter(const MapCamera &camera);
    // The pointer went up: the centre is chosen, saved and its address asked.
    void released(const MapCamera &camera);
    // Asks the address of the centre (the panel's first build does this once).
    void requestAddress();
    // What "Save" hands back: geo, street and search.
    QVariantMap result() const;
    // The close button: nothing chosen.
    void clear();

signals:
    void moveTo(const MapCamera &camera);
    void changed();

private:
    void start();
    void reverse(LatLng point);
    void showAddress(quint64 serial, LatLng point,
                     const std::optional<Nominatim::Read<AddressModel>> &answer);
    void saveGeoAndZoom();

    MapCamera m_camera;
    std::optional<LatLng> m_geo;
    QString m_addressStr;
    Address m_address = Address::Initial;
    QString m_addressError;
    PlaceSearch *m_search;
    bool m_started = false;
    quint64 m_reverseSerial = 0;
};
