#pragma once
// The place picker as both publishing forms open it: pushed as a screen; its result is the
// street and the point, or nothing when it was closed without a choice.

#include "records/LatLng.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

struct PickedPlace {
    QString street;
    std::optional<LatLng> geo;
};

QCoro::Task<std::optional<PickedPlace>> pickPlaceOnMap();
