// The icon: its drawings in the game's four colours with clear corners, the
// sizes made from them (whole blocks where a drawing's side divides the
// size), which the window and the exported PNGs use, and the floor's outline
// kept closed at every exported size.
#include "media/icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace plix {
namespace {

// The sizes the build exports (cmake/packaging.cmake) and the window's.
constexpr int kExportedSides[] = {16, 24, 32, 48, 64, 128, 256};

// The colour numbers of an RGBA icon, kIconClear where it is transparent.
std::vector<std::uint8_t> colourNumbers(const std::vector<std::uint8_t>& rgba) {
    const std::array<Rgb, 4> colours = iconColours();
    std::vector<std::uint8_t> numbers;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0) {
            numbers.push_back(kIconClear);
            continue;
        }
        const Rgb colour{rgba[i], rgba[i + 1], rgba[i + 2]};
        const auto found = std::find(colours.begin(), colours.end(), colour);
        EXPECT_NE(found, colours.end()) << "pixel " << i / 4 << " is no colour of the icon";
        numbers.push_back(static_cast<std::uint8_t>(found - colours.begin()));
    }
    return numbers;
}

// The black pixels that the cyan (colour 1) floor outline cuts off from the
// icon's border: those no path of side-by-side pixels that are not cyan
// reaches from the border.
int blackInsideTheOutline(const std::vector<std::uint8_t>& pixels, int side) {
    std::vector<bool> reached(pixels.size(), false);
    std::vector<std::pair<int, int>> todo;
    for (int i = 0; i < side; ++i) {
        todo.insert(todo.end(), {{i, 0}, {i, side - 1}, {0, i}, {side - 1, i}});
    }
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= side || y >= side) continue;
        const auto at = static_cast<std::size_t>(y * side + x);
        if (reached[at] || pixels[at] == 1) continue;
        reached[at] = true;
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    int inside = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) inside += !reached[i] && pixels[i] == 0;
    return inside;
}

TEST(Icon, DrawingsUseTheArenaColoursAndClearCorners) {
    const std::array<Rgb, 4> colours = iconColours();
    EXPECT_EQ(colours[0], (Rgb{0x00, 0x00, 0x00}));
    EXPECT_EQ(colours[1], (Rgb{0x00, 0xAA, 0xAA}));
    EXPECT_EQ(colours[2], (Rgb{0xAA, 0x00, 0xAA}));
    EXPECT_EQ(colours[3], (Rgb{0xAA, 0xAA, 0xAA}));
    for (const int side : kIconDrawnSides) {
        SCOPED_TRACE(side);
        const std::span<const std::uint8_t> pixels = iconDrawing(side);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(side) * side);
        // Every colour appears; the corners are clear, the middle is not.
        const std::set<std::uint8_t> used(pixels.begin(), pixels.end());
        EXPECT_EQ(used, (std::set<std::uint8_t>{0, 1, 2, 3, kIconClear}));
        for (const int corner : {0, side - 1, side * (side - 1), side * side - 1}) {
            EXPECT_EQ(pixels[static_cast<std::size_t>(corner)], kIconClear) << corner;
        }
        EXPECT_NE(pixels[static_cast<std::size_t>(side * side / 2 + side / 2)], kIconClear);
    }
    EXPECT_TRUE(std::ranges::equal(iconDrawing(kIconSide), iconPixels()));
    EXPECT_TRUE(iconDrawing(20).empty());
}

TEST(Icon, EachSizeComesFromTheDrawingThatFitsIt) {
    const struct {
        int side;
        int sourceSide;
    } cases[] = {
        {16, 16},  {24, 24},  {32, 32},  // drawn for their size
        {48, 24},  {64, 32},  {96, 32},  // whole blocks of the largest drawing that divides them
        {128, 32}, {256, 32}, {80, 16},  //
        {8, 16},   {20, 24},  {28, 32},  // no drawing divides them: the nearest, the larger of two
        {40, 32},  {100, 32},            //
    };
    for (const auto& c : cases) EXPECT_EQ(iconSourceSide(c.side), c.sourceSide) << c.side;
}

TEST(Icon, SizesAreTheirDrawingScaledNearestNeighbour) {
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 40, 20}) {
        SCOPED_TRACE(side);
        const int sourceSide = iconSourceSide(side);
        const std::span<const std::uint8_t> pixels = iconDrawing(sourceSide);
        const std::vector<std::uint8_t> numbers = colourNumbers(iconRgba(side));
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The drawing's pixel under this pixel's centre.
                const int sx = static_cast<int>((x + 0.5) * sourceSide / side);
                const int sy = static_cast<int>((y + 0.5) * sourceSide / side);
                ASSERT_EQ(numbers[static_cast<std::size_t>(y * side + x)],
                          pixels[static_cast<std::size_t>(sy * sourceSide + sx)])
                    << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(iconRgba(0).empty());
}

// Scaled down from the largest drawing, the small sizes would lose every
// other pixel of its one-pixel lines; each is a drawing of its own.
TEST(Icon, SmallSizesAreNotTheLargestDrawingScaledDown) {
    const auto& largest = iconPixels();
    for (const int side : {16, 24}) {
        SCOPED_TRACE(side);
        std::vector<std::uint8_t> scaledDown;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int sx = (2 * x + 1) * kIconSide / (2 * side);
                const int sy = (2 * y + 1) * kIconSide / (2 * side);
                scaledDown.push_back(largest[static_cast<std::size_t>(sy * kIconSide + sx)]);
            }
        }
        const std::vector<std::uint8_t> numbers = colourNumbers(iconRgba(side));
        EXPECT_NE(numbers, scaledDown);
    }
}

// The floor's outline is one closed cyan line, with black floor inside it:
// every wall stands clear of it, so none of them breaks it.
TEST(Icon, TheFloorOutlineIsClosedAtEverySize) {
    for (const int side : kExportedSides) {
        SCOPED_TRACE(side);
        const std::vector<std::uint8_t> numbers = colourNumbers(iconRgba(side));
        EXPECT_GE(blackInsideTheOutline(numbers, side), side * side / 8);
    }
}

}  // namespace
}  // namespace plix
