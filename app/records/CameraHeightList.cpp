/*
 * Lists the selectable heights; declarations() is built from values(), so both share one order.
 */
#include "CameraHeightList.h"

QList<int> CameraHeightList::values() {
    return {110, 120, 130, 140, 160, 180, 200};
}

QStringList CameraHeightList::declarations() {
    QStringList texts;
    for (int value : values())
        texts.append(QString::number(value));
    return texts;
}
