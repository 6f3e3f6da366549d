/*
 * Asks S for the five texts in a fixed order, with no widget at hand.
 */
#include "TimeOfDayList.h"

#include "generated/S.h"

QStringList TimeOfDayList::declarations() {
    const S &s = S::of(nullptr);
    return {s.morning(), s.day(), s.evening(), s.mode(), s.night()};
}
