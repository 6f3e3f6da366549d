/*
 * Computes radians from the stored degrees on each call; 180 gives pi.
 */
#include "LatLng.h"

#include <numbers>

double LatLng::latitudeInRad() const {
    return m_latitude * std::numbers::pi / 180.0;
}

double LatLng::longitudeInRad() const {
    return m_longitude * std::numbers::pi / 180.0;
}
