#pragma once
// The place of a way as the server writes it: "POINT (longitude latitude)".

#include "FormatError.h"
#include "LatLng.h"
#include "common/Result.h"

#include <QString>
#include <optional>

// Reads the first "POINT (a b)" in the text, longitude first. Fails with
// "Invalid POINT format: " + text when there is none, and also when a or b is not a
// finite decimal number.
Result<LatLng, FormatError> parsePointToLatLng(const QString &text);

// The edit form's reader: the first "POINT (...)" (blanks after POINT optional), its inside
// split on single blanks; the first two parts, when both are finite numbers, are longitude
// and latitude. No point otherwise, also for two numbers with a double blank between.
std::optional<LatLng> readPointLoosely(const QString &text);

// The place as the client sends it back: longitude, one blank, latitude.
QString placeText(const LatLng &point);
