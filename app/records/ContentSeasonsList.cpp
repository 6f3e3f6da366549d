/*
 * Gives the four season names in calendar order, winter first; later calls share the first list.
 */
#include "ContentSeasonsList.h"

#include "generated/S.h"

QStringList ContentSeasonsList::declarations() {
    static const QStringList seasons = [] {
        const S &s = S::of(nullptr);
        return QStringList{s.winter(), s.spring(), s.summer(), s.autumn()};
    }();
    return seasons;
}
