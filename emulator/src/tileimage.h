#pragma once

#include <QByteArray>

// A stand-in map tile: a light paper-coloured square with a grid, a few roads and a patch of park
// or water drawn from the tile's numbers, and "z/x/y" in the middle, as a 256 x 256 PNG. Needs no
// font or image library, so it works in a process without a GUI.
namespace tileimage {

constexpr int kSize = 256;

QByteArray render(int z, int x, int y);

} // namespace tileimage
