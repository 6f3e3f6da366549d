/*
 * Collects nine translated place names in a fixed order that does not depend on the language.
 */
#include "ContentPlaceList.h"

#include "generated/S.h"

QStringList ContentPlaceList::declarations() {
    const S &s = S::of(nullptr);
    return {s.road(),      s.city(),        s.field(),           s.village(),
            s.forest(),    s.skyscrapers(), s.cottage_village(), s.bridge(),
            s.embankment()};
}
