#pragma once
// What assistive technology sees of a map: the view (named by the screen that owns it) with
// the items its layers paint as children (a marker: a button whose press opens its way).
// Installed once by the first TileMapView.

namespace TileMapAccessible {
void install();
} // namespace TileMapAccessible
