// The icon: its pixels in the game's four colours with clear corners, and
// its nearest-neighbour sizes, which the window and the exported PNGs use.
#include "media/icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace plix {
namespace {

TEST(Icon, UsesTheArenaColoursAndClearCorners) {
    const std::array<Rgb, 4> colours = iconColours();
    EXPECT_EQ(colours[0], (Rgb{0x00, 0x00, 0x00}));
    EXPECT_EQ(colours[1], (Rgb{0x00, 0xAA, 0xAA}));
    EXPECT_EQ(colours[2], (Rgb{0xAA, 0x00, 0xAA}));
    EXPECT_EQ(colours[3], (Rgb{0xAA, 0xAA, 0xAA}));
    const auto& pixels = iconPixels();
    // Every colour appears; the corners are clear, the middle is not.
    const std::set<std::uint8_t> used(pixels.begin(), pixels.end());
    EXPECT_EQ(used, (std::set<std::uint8_t>{0, 1, 2, 3, kIconClear}));
    for (const int corner :
         {0, kIconSide - 1, kIconSide * (kIconSide - 1), kIconSide * kIconSide - 1}) {
        EXPECT_EQ(pixels[static_cast<std::size_t>(corner)], kIconClear) << corner;
    }
    EXPECT_NE(pixels[static_cast<std::size_t>(kIconSide * kIconSide / 2 + kIconSide / 2)],
              kIconClear);
}

TEST(Icon, SizesAreNearestNeighbourScaled) {
    const std::array<Rgb, 4> colours = iconColours();
    const auto& pixels = iconPixels();
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        const std::vector<std::uint8_t> rgba = iconRgba(side);
        ASSERT_EQ(rgba.size(), static_cast<std::size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The icon pixel under this pixel's centre.
                const int sx = static_cast<int>((x + 0.5) * kIconSide / side);
                const int sy = static_cast<int>((y + 0.5) * kIconSide / side);
                const std::uint8_t index = pixels[static_cast<std::size_t>(sy * kIconSide + sx)];
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
                if (index == kIconClear) {
                    ASSERT_EQ(p[3], 0) << x << "," << y;
                } else {
                    ASSERT_EQ((Rgb{p[0], p[1], p[2]}), colours[index]) << x << "," << y;
                    ASSERT_EQ(p[3], 255) << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(iconRgba(0).empty());
}

}  // namespace
}  // namespace plix
