#pragma once
// A point on the earth in degrees, with its angles also in radians for the map's math.

class LatLng {
public:
    LatLng() = default;
    LatLng(double latitude, double longitude)
        : m_latitude(latitude)
        , m_longitude(longitude) {}

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double latitudeInRad() const;
    double longitudeInRad() const;

    friend bool operator==(const LatLng &, const LatLng &) = default;

private:
    double m_latitude = 0;
    double m_longitude = 0;
};
