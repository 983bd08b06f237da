#include "media/icon.hpp"

#include <string_view>

namespace plix {

namespace {

// The picture, after the scalable icon's design: the floor's outline in
// cyan, the back rim wall in magenta, the player racer's cyan wall running
// into the arena and turning across it, and a computer racer's magenta wall
// striped with black nearer; every wall has its light grey top edge.
// '.' is clear, 0 to 3 the colour numbers.
constexpr std::array<std::string_view, kIconSide> kArt{
    "..0000000000000000000000000000..", ".000000000000000000000000000000.",
    "00000000000000000000000000000000", "00000000000000000000000000000000",
    "00000000000000000000000000000000", "00000000000000000000000000000000",
    "00000000000000000000000000000000", "00000000000000000000000000000000",
    "00000000000000000000000000000000", "00000000000333333333333333333330",
    "00000000000222222222222222222220", "00000000000233333333333322222220",
    "00000000000311111111111122222220", "00000000000311111111111111111110",
    "00000000003111111111111100000100", "00000000003111111111111100000100",
    "00000000031100000000000000001000", "00000000311100000000000000001000",
    "00000000311000000000000000010000", "00000003111000333333333330100000",
    "00000003110000220202020220100000", "00000031100000220202020221000000",
    "00000011100000220202020221000000", "00000111000000220202020220000000",
    "00001011000000000000000100000000", "00001010000000000000000100000000",
    "00010000000000000000001000000000", "00010000000000000000001000000000",
    "00111111111111111111110000000000", "00000000000000000000000000000000",
    ".000000000000000000000000000000.", "..0000000000000000000000000000.."};

constexpr bool artIsWellFormed() {
    for (const std::string_view row : kArt) {
        if (row.size() != kIconSide) return false;
        for (const char c : row) {
            if (c != '.' && (c < '0' || c > '3')) return false;
        }
    }
    return true;
}
static_assert(artIsWellFormed(), "every row of the icon is 32 pixels of '.' or 0 to 3");

}  // namespace

const std::array<std::uint8_t, kIconSide * kIconSide>& iconPixels() {
    static const std::array<std::uint8_t, kIconSide* kIconSide> pixels = [] {
        std::array<std::uint8_t, kIconSide * kIconSide> made{};
        for (int y = 0; y < kIconSide; ++y) {
            for (int x = 0; x < kIconSide; ++x) {
                const char c = kArt[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                made[static_cast<std::size_t>(y * kIconSide + x)] =
                    c == '.' ? kIconClear : static_cast<std::uint8_t>(c - '0');
            }
        }
        return made;
    }();
    return pixels;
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
    const auto& pixels = iconPixels();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        // The source pixel under each output pixel's centre.
        const int sy = (2 * y + 1) * kIconSide / (2 * side);
        for (int x = 0; x < side; ++x) {
            const int sx = (2 * x + 1) * kIconSide / (2 * side);
            const std::uint8_t index = pixels[static_cast<std::size_t>(sy * kIconSide + sx)];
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
