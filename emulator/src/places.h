#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A small gazetteer in the shapes of the public Nominatim service: real names and coordinates of
// the cities and streets the demo ways are in, and a few European ones.
namespace places {

struct Style {
    bool v2 = false;      // format=jsonv2 ("category" instead of "class")
    bool english = false; // accept-language asks for English before Russian
    bool addressDetails = false;
};

// Places whose names hold every word of the query, most important first.
QJsonArray search(const QString &query, int limit, const Style &style);
// The nearest place to the point, at the detail the zoom asks for (18: a building or street,
// 10: a city); an empty object when nothing is near.
QJsonObject reverse(double lat, double lon, int zoom, const Style &style);

} // namespace places
