/*
 * Builds a new fixed list on each call, ordered from lowest resolution to highest.
 */
#include "ResolutionList.h"

QStringList ResolutionList::declarations() {
    return {
        QStringLiteral("720p"), QStringLiteral("1080p"), QStringLiteral("4K"),
        QStringLiteral("8K"),   QStringLiteral("11K"),   QStringLiteral("12K"),
    };
}
