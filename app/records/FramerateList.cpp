/*
 * Keeps the rates as numbers and derives their texts from them, so both lists match index by
 * index.
 */
#include "FramerateList.h"

#include "DecimalText.h"

QList<double> FramerateList::values() {
    return {23.97, 24.0, 25.0, 29.97, 30.0, 48.0, 50.0, 60.0};
}

QStringList FramerateList::declarations() {
    QStringList texts;
    for (double value : values())
        texts.append(decimalText(value));
    return texts;
}
