#include "media/icon.hpp"

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace plix {

namespace {

// The drawings, one row of text a pixel row, after the scalable icon's
// design: the floor's outline in cyan, the back rim wall in magenta, the
// player racer's cyan wall and a computer racer's magenta wall standing on
// the floor, every wall with its light grey top edge. '.' is clear, 0 to 3
// the colour numbers.
//
// Each is drawn on whole pixels for its size: the floor's edges are
// one-pixel lines that step one pixel across every two rows, with black
// between the outline and every wall, so that the outline stays one closed
// line.

// 16 pixels: the outline, the back wall and two short walls across the
// floor, the player's behind the computer's; no more fits with black around
// each.
constexpr std::string_view kArt16 = R"(
.00000000000000.
0000003333333330
0000002222222220
0000002222222220
0000001111111110
0000010000000010
0000010333300010
0000100111100100
0000100111100100
0001000000001000
0001033330001000
0010022220010000
0010022220010000
0100000000100000
0111111111100000
.00000000000000.
)";

// 24 pixels: the player's wall runs into the arena and turns across it, as
// in the larger drawings; the computer's wall has one black stripe.
constexpr std::string_view kArt24 = R"(
..00000000000000000000..
.0000000000000000000000.
000000000000000000000000
000000000333333333333330
000000000222222222222220
000000000222222222222220
000000000222222222222220
000000000111111111111110
000000001000000000000100
000000001003333333000100
000000010031111111001000
000000010031111111001000
000000100311033330010000
000000100311020220010000
000001003110020220100000
000001003110020220100000
000010031100000001000000
000010031100000001000000
000100311000000010000000
000100000000000010000000
001000000000000100000000
001111111111111100000000
.0000000000000000000000.
..00000000000000000000..
)";

// 32 pixels, the drawing the larger sizes are scaled from: the computer's
// wall striped with black.
constexpr std::string_view kArt32 = R"(
..0000000000000000000000000000..
.000000000000000000000000000000.
00000000000000000000000000000000
00000000000000000000000000000000
00000000000333333333333333333300
00000000000222222222222222222200
00000000000222222222222222222200
00000000000222222222222222222200
00000000000222222222222222222200
00000000000111111111111111111100
00000000000100000000000000000100
00000000001000000000000000001000
00000000001003333333333330001000
00000000010031111111111110010000
00000000010031111111111110010000
00000000100311111111111110100000
00000000100311100000000000100000
00000001003111000000000001000000
00000001003111033333330001000000
00000010031110022020220010000000
00000010031110022020220010000000
00000100311100022020220100000000
00000100311100022020220100000000
00001003111000022020221000000000
00001003111000000000001000000000
00010031110000000000010000000000
00010000000000000000010000000000
00100000000000000000100000000000
00111111111111111111100000000000
00000000000000000000000000000000
.000000000000000000000000000000.
..0000000000000000000000000000..
)";

// Whether `art` (after its first line end) is `side` rows of `side`
// pixels, each '.' or '0' to '3', every row ended by a line end.
constexpr bool artIsWellFormed(std::string_view art, int side) {
    if (art.empty() || art.front() != '\n') return false;
    art.remove_prefix(1);
    const auto width = static_cast<std::size_t>(side);
    if (art.size() != (width + 1) * width) return false;
    for (std::size_t i = 0; i < art.size(); ++i) {
        const char c = art[i];
        if (i % (width + 1) == width ? c != '\n' : c != '.' && (c < '0' || c > '3')) return false;
    }
    return true;
}
static_assert(artIsWellFormed(kArt16, 16), "the 16-pixel drawing is 16 rows of 16 pixels");
static_assert(artIsWellFormed(kArt24, 24), "the 24-pixel drawing is 24 rows of 24 pixels");
static_assert(artIsWellFormed(kArt32, 32), "the 32-pixel drawing is 32 rows of 32 pixels");

template <int Side>
constexpr std::array<std::uint8_t, Side * Side> pixelsOf(std::string_view art) {
    std::array<std::uint8_t, Side * Side> pixels{};
    art.remove_prefix(1);
    std::size_t out = 0;
    for (const char c : art) {
        if (c == '\n') continue;
        pixels[out++] = c == '.' ? kIconClear : static_cast<std::uint8_t>(c - '0');
    }
    return pixels;
}

constexpr auto kPixels16 = pixelsOf<16>(kArt16);
constexpr auto kPixels24 = pixelsOf<24>(kArt24);
constexpr auto kPixels32 = pixelsOf<32>(kArt32);

// The drawings in the order of kIconDrawnSides.
constexpr std::array<std::span<const std::uint8_t>, kIconDrawnSides.size()> kDrawings{
    kPixels16, kPixels24, kPixels32};
static_assert(
    [] {
        for (std::size_t i = 0; i < kDrawings.size(); ++i) {
            const auto side = static_cast<std::size_t>(kIconDrawnSides[i]);
            if (kDrawings[i].size() != side * side) return false;
        }
        return true;
    }(),
    "every drawing is of the side kIconDrawnSides gives it");

}  // namespace

std::span<const std::uint8_t> iconDrawing(int side) {
    for (std::size_t i = 0; i < kDrawings.size(); ++i) {
        if (kIconDrawnSides[i] == side) return kDrawings[i];
    }
    return {};
}

const std::array<std::uint8_t, kIconSide * kIconSide>& iconPixels() {
    return kPixels32;
}

int iconSourceSide(int side) {
    for (auto drawn = kIconDrawnSides.rbegin(); drawn != kIconDrawnSides.rend(); ++drawn) {
        if (side % *drawn == 0) return *drawn;
    }
    int nearest = kIconDrawnSides.front();
    for (const int drawn : kIconDrawnSides) {
        if (std::abs(drawn - side) <= std::abs(nearest - side)) nearest = drawn;
    }
    return nearest;
}

std::array<Rgb, 4> iconColours() {
    // Black background, the odd (cyan, magenta, light grey) palette: the
    // colours of the arena.
    Screen screen;
    screen.setColours(0, 1);
    return screen.shownColours();
}

std::vector<std::uint8_t> iconRgba(int side) {
    if (side <= 0) return {};
    const std::array<Rgb, 4> colours = iconColours();
    const int sourceSide = iconSourceSide(side);
    const std::span<const std::uint8_t> pixels = iconDrawing(sourceSide);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        // The source pixel under each output pixel's centre.
        const int sy = (2 * y + 1) * sourceSide / (2 * side);
        for (int x = 0; x < side; ++x) {
            const int sx = (2 * x + 1) * sourceSide / (2 * side);
            const std::uint8_t index = pixels[static_cast<std::size_t>(sy * sourceSide + sx)];
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            if (index == kIconClear) continue;  // transparent black
            out[0] = colours[index].r;
            out[1] = colours[index].g;
            out[2] = colours[index].b;
            out[3] = 255;
        }
    }
    return rgba;
}

}  // namespace plix
