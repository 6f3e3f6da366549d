#pragma once
// One marker of the map: the way it opens, where it stands and its small poster.

#include "LatLng.h"
#include "MapMarkersRequest.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

struct MarkerModel {
    QString uuid;
    LatLng geo;
    QColor color = QColor(Qt::blue);
    QString img;
    // Where it stood on screen at the last redraw.
    QPointF offset;

    friend bool operator==(const MarkerModel &, const MarkerModel &) = default;
};

// The markers of a map answer in its order; features without a position, or with a
// latitude or longitude outside the earth's ranges, are skipped.
QList<MarkerModel> markersOf(const MapMarkersRequest &answer);
