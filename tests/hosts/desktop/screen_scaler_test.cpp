// The one-pass scaler of windows drawn without a GPU: exact blocks at whole
// factors, every screen pixel in its place at any factor, mixed colours only
// on the seams, black borders, nothing written outside the picture's rows.
#include "hosts/desktop/screen_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.hpp"

namespace plix::desktop {
namespace {

constexpr std::array<std::uint32_t, 4> kColours{0xFF000000u, 0xFF55FFFFu, 0xFFFF55FFu, 0xFFFFFFFFu};
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kUntouched = 0x12345678u;

// A screen whose colour numbers change at every pixel in a pattern with no
// period of the scale factors.
std::vector<std::uint8_t> patternScreen() {
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            screen[static_cast<std::size_t>(y * kScreenWidth + x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3 + x / 5 + y / 7) & 3);
        }
    }
    return screen;
}

std::uint8_t channel(std::uint32_t pixel, int shift) {
    return static_cast<std::uint8_t>((pixel >> shift) & 0xFF);
}

struct Target {
    Size size;
    int pitch;
    std::vector<std::uint32_t> pixels;
    Target(Size s, int p)
        : size(s), pitch(p), pixels(static_cast<std::size_t>(p) * s.height, kUntouched) {}
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
    }
};

TEST(ScreenScaler, PlacesEveryScreenPixelAndMixesOnlyAtSeams) {
    const std::vector<std::uint8_t> screen = patternScreen();
    struct Case {
        Size target;
        bool integer;
    };
    const Case cases[] = {
        {{960, 720}, false},   {{960, 800}, true},  {{1280, 1000}, true},
        {{1920, 1080}, false}, {{333, 250}, false}, {{320, 240}, false},
    };
    ScreenScaler scaler;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.width << "x" << c.target.height);
        const ViewLayout layout = layoutView(c.target, Aspect::Classic, c.integer);
        const ViewRect p = layout.picture;
        Target target(c.target, c.target.width + 3);
        scaler.draw(screen, kColours, kBlack, p, target.pixels.data(), target.size, target.pitch);
        for (int y = 0; y < c.target.height; ++y) {
            for (int x = 0; x < target.pitch; ++x) {
                const std::uint32_t pixel = target.at(x, y);
                if (x >= c.target.width) {
                    ASSERT_EQ(pixel, kUntouched) << "past the row at " << x << "," << y;
                    continue;
                }
                if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) {
                    ASSERT_EQ(pixel, kBlack) << "border at " << x << "," << y;
                    continue;
                }
                // The screen pixel under this pixel's first corner, and its
                // neighbours to the right and below.
                const int sx = (x - p.x) * kScreenWidth / p.width;
                const int sy = (y - p.y) * kScreenHeight / p.height;
                const auto colourAt = [&](int cx, int cy) {
                    cx = std::min(cx, kScreenWidth - 1);
                    cy = std::min(cy, kScreenHeight - 1);
                    return kColours[screen[static_cast<std::size_t>(cy * kScreenWidth + cx)]];
                };
                // A pixel whose area lies within one screen pixel shows it exactly.
                const auto within = [](int d, int source, int output) {
                    return (d * source) / output == ((d + 1) * source - 1) / output;
                };
                const bool inOnePixel = within(x - p.x, kScreenWidth, p.width) &&
                                        within(y - p.y, kScreenHeight, p.height);
                if (layout.blockWidth * kScreenWidth == p.width &&
                    layout.blockHeight * kScreenHeight == p.height && !layout.linear) {
                    ASSERT_EQ(pixel, colourAt(sx, sy)) << "exact block at " << x << "," << y;
                } else if (inOnePixel) {
                    ASSERT_EQ(pixel, colourAt(sx, sy)) << "centre at " << x << "," << y;
                } else {
                    // On a seam: a mix of the four pixels around it, each
                    // channel within theirs, no colour from elsewhere.
                    const std::array<std::uint32_t, 4> around{
                        colourAt(sx, sy), colourAt(sx + 1, sy), colourAt(sx, sy + 1),
                        colourAt(sx + 1, sy + 1)};
                    bool inside = true;
                    for (const int shift : {0, 8, 16, 24}) {
                        int lo = 255;
                        int hi = 0;
                        for (const std::uint32_t a : around) {
                            lo = std::min<int>(lo, channel(a, shift));
                            hi = std::max<int>(hi, channel(a, shift));
                        }
                        inside =
                            inside && channel(pixel, shift) >= lo && channel(pixel, shift) <= hi;
                    }
                    ASSERT_TRUE(inside) << "seam at " << x << "," << y;
                }
            }
        }
    }
}

TEST(ScreenScaler, PictureLargerThanTheTargetIsCutAtItsEdges) {
    const std::vector<std::uint8_t> screen = patternScreen();
    // Integer scaling in a window too small for one block: the screen at its
    // own size, centred and cut.
    const ViewLayout layout = layoutView({300, 150}, Aspect::Square, true);
    Target target({300, 150}, 304);
    ScreenScaler scaler;
    scaler.draw(screen, kColours, kBlack, layout.picture, target.pixels.data(), target.size,
                target.pitch);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(target.at(x, y),
                      kColours[screen[static_cast<std::size_t>((y + 25) * kScreenWidth + x + 10)]])
                << x << "," << y;
        }
        for (int x = 300; x < 304; ++x) ASSERT_EQ(target.at(x, y), kUntouched);
    }
}

// The scan lines on a drawn image: each pixel of a band at half its
// brightness with its alpha kept, nothing outside the bands, bands cut at
// the image's edges.
TEST(ScreenScaler, DarkenedBandsHalveTheirPixelsOnly) {
    const Size size{6, 4};
    std::vector<std::uint32_t> image(24, 0xFFFEFCF8u);
    const ViewRect bands[] = {{1, 1, 2, 1}, {4, 3, 10, 5}};
    darkenBands(bands, 0xFF000000u, image.data(), size, 6);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const bool inBand = (y == 1 && (x == 1 || x == 2)) || (y == 3 && x >= 4);
            EXPECT_EQ(image[static_cast<std::size_t>(y * 6 + x)],
                      inBand ? 0xFF7F7E7Cu : 0xFFFEFCF8u)
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace plix::desktop
