// Screenshots: the screen as a PNG image in memory, and PNG images read back
// into pixels so that screenshots can be compared with saved ones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/screen.hpp"

namespace plix {

// The 320 x 200 screen as an 8-bit palette PNG: each pixel's index is its
// colour number, and the palette holds the colours the numbers now show.
std::vector<std::uint8_t> encodePng(const Screen& screen);
// The same image with each pixel a `scale` x `scale` block (1 to 16), for a
// screenshot to look at on a large display. Native builds only.
std::vector<std::uint8_t> encodePngScaled(const Screen& screen, int scale);

// Any 8-bit grey, RGB, RGBA or palette PNG as RGB pixels, row by row from
// the top left, with its size in `width` and `height`; alpha is dropped.
// Returns nothing, and leaves width and height alone, if the bytes are not a
// readable PNG.
std::optional<std::vector<Rgb>> decodePng(std::span<const std::uint8_t> bytes, int& width,
                                          int& height);

}  // namespace plix
