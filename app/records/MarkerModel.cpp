/*
 * Turns the features of a map answer into markers in one pass, taking over id, position and small
 * poster and leaving colour and screen offset at their defaults.
 */
#include "MarkerModel.h"

#include "common/Log.h"

QList<MarkerModel> markersOf(const MapMarkersRequest &answer) {
    QList<MarkerModel> out;
    const QList<Feature> features = answer.data().features();
    out.reserve(features.size());
    for (const Feature &feature : features) {
        const std::optional<LatLng> at = feature.geometry().position();
        // Negating the in-range test, instead of testing for out of range, also rejects NaN,
        // because comparisons with NaN are false.
        if (!at || !(at->latitude() >= -90 && at->latitude() <= 90) ||
            !(at->longitude() >= -180 && at->longitude() <= 180)) {
            qCDebug(lcMap, "marker %s has no usable position", qUtf8Printable(feature.id()));
            continue;
        }
        MarkerModel marker;
        marker.uuid = feature.id();
        marker.geo = *at;
        marker.img = feature.properties().poster().poster32();
        out.append(marker);
    }
    return out;
}
