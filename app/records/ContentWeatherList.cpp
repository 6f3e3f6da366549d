/*
 * Collects six translated weather names, in the same order for every language.
 */
#include "ContentWeatherList.h"

#include "generated/S.h"

QStringList ContentWeatherList::declarations() {
    const S &s = S::of(nullptr);
    return {s.sunny(), s.cloudy(), s.sun_cloud(), s.rainy(), s.snow(), s.fog()};
}
