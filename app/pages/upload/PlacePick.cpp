/*
 * Opens the map picker through the router and turns the value it closes with into a PickedPlace;
 * without a router, or when that value is not a map, the result is nullopt.
 */
#include "PlacePick.h"

#include "main/Router.h"
#include "main/Routes.h"

#include <QVariantMap>

QCoro::Task<std::optional<PickedPlace>> pickPlaceOnMap() {
    Router *router = Router::instance();
    if (!router)
        co_return std::nullopt;
    QCoro::Task<QVariant> picking = router->push(Locations::placePicker());
    const QVariant result = co_await picking;
    if (result.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariantMap picked = result.toMap();
    PickedPlace place;
    place.street = picked.value(QStringLiteral("street")).toString();
    // A missing or unusable point leaves geo empty, and the street is still returned.
    if (picked.value(QStringLiteral("geo")).canConvert<LatLng>())
        place.geo = picked.value(QStringLiteral("geo")).value<LatLng>();
    co_return place;
}
