// The game's icon: the arena in its oblique view, in the four colours of the
// game's screen, as small images drawn in code (SDL cannot read the SVG,
// and a checkout has no installed icon). The window shows it; the build
// exports it as the PNG icon sizes.
//
// Each small size has a drawing of its own: scaled down from a larger one,
// the arena's one-pixel outline breaks up and the picture reads as a blob.
// Larger sizes are a drawing scaled up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/screen.hpp"

namespace plix {

// The sides the icon is drawn for, in pixels, smallest first.
inline constexpr std::array<int, 3> kIconDrawnSides{16, 24, 32};

// The icon's own side in pixels: its largest drawing's.
inline constexpr int kIconSide = kIconDrawnSides.back();

// What an icon pixel shows: a colour number of the screen, or nothing (the
// rounded corners).
inline constexpr std::uint8_t kIconClear = 4;

// The drawing made for `side` pixels (one of kIconDrawnSides), row by row
// from the top left: colour numbers 0 to 3, or kIconClear; empty for a side
// with no drawing.
std::span<const std::uint8_t> iconDrawing(int side);

// The largest drawing, kIconSide pixels square.
const std::array<std::uint8_t, kIconSide * kIconSide>& iconPixels();

// The side of the drawing the icon `side` pixels square is made from: the
// largest drawing whose side divides `side` (each of its pixels a whole
// block), else the drawing nearest in size (the larger of two as near).
int iconSourceSide(int side);

// The colours its numbers show: the screen's black background and its
// cyan, magenta and light grey palette.
std::array<Rgb, 4> iconColours();

// The icon `side` pixels square, its source drawing scaled
// nearest-neighbour, as 8-bit RGBA (clear corners have alpha 0), row by row
// from the top left.
std::vector<std::uint8_t> iconRgba(int side);

}  // namespace plix
