// The game's icon: the arena in its oblique view, in the four colours of the
// game's screen, as a small image drawn in code (SDL cannot read the SVG,
// and a checkout has no installed icon). The window shows it; the build
// exports it as the PNG icon sizes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.hpp"

namespace plix {

// The icon's own side in pixels.
inline constexpr int kIconSide = 32;

// What an icon pixel shows: a colour number of the screen, or nothing (the
// rounded corners).
inline constexpr std::uint8_t kIconClear = 4;

// The icon's pixels, row by row from the top left: colour numbers 0 to 3,
// or kIconClear.
const std::array<std::uint8_t, kIconSide * kIconSide>& iconPixels();

// The colours its numbers show: the screen's black background and its
// cyan, magenta and light grey palette.
std::array<Rgb, 4> iconColours();

// The icon `side` pixels square, scaled nearest-neighbour, as 8-bit RGBA
// (clear corners have alpha 0), row by row from the top left.
std::vector<std::uint8_t> iconRgba(int side);

}  // namespace plix
