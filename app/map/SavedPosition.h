#pragma once
// The last map position, shared by every map and the place picker: centre latitude,
// longitude and zoom under add_lat, add_lng and add_zoom, each its shortest decimal text.

#include "TileMath.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace SavedPosition {

// The saved position, or none when a key is missing or does not read as a number.
QCoro::Task<std::optional<MapCamera>> read();
// Writes the three keys one after the other.
QCoro::Task<> write(MapCamera camera);

} // namespace SavedPosition
