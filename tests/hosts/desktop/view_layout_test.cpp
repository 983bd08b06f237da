// Where the screen goes in the window: the 4:3 picture, square pixels,
// integer scaling, and the default window sizes.
#include "hosts/desktop/view_layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace plix::desktop {
namespace {

struct LayoutCase {
    Size output;
    Aspect aspect;
    bool integer;
    ViewRect picture;
    int blockWidth;
    int blockHeight;
    bool linear;
};

TEST(ViewLayout, KnownWindows) {
    const LayoutCase cases[] = {
        // The default window holds the 4:3 picture exactly: 3 x 3 blocks, then
        // linear from 600 rows to 720.
        {{960, 720}, Aspect::Classic, false, {0, 0, 960, 720}, 3, 3, true},
        // A wide full screen: black bars left and right.
        {{1920, 1080}, Aspect::Classic, false, {240, 0, 1440, 1080}, 4, 5, true},
        // A tall window: bars above and below.
        {{800, 1000}, Aspect::Classic, false, {0, 200, 800, 600}, 2, 3, true},
        // Square pixels at an exact multiple need no linear stage.
        {{640, 400}, Aspect::Square, false, {0, 0, 640, 400}, 2, 2, false},
        {{1000, 1000}, Aspect::Square, false, {0, 187, 1000, 625}, 3, 3, true},
        // Smaller than the screen: no enlargement, linear down.
        {{400, 300}, Aspect::Classic, false, {0, 0, 400, 300}, 1, 1, true},
        // Integer: the tallest block that fits, the width nearest 1 : 1.2.
        {{960, 720}, Aspect::Classic, true, {0, 60, 960, 600}, 3, 3, false},
        {{1920, 1080}, Aspect::Classic, true, {320, 40, 1280, 1000}, 4, 5, false},
        {{1600, 1200}, Aspect::Classic, true, {0, 0, 1600, 1200}, 5, 6, false},
        {{1920, 1080}, Aspect::Square, true, {160, 40, 1600, 1000}, 5, 5, false},
        // Too small for one whole block: the screen at its own size, centred
        // (and cropped).
        {{300, 150}, Aspect::Square, true, {-10, -25, 320, 200}, 1, 1, false},
    };
    for (const LayoutCase& c : cases) {
        const ViewLayout layout = layoutView(c.output, c.aspect, c.integer);
        SCOPED_TRACE(testing::Message() << c.output.width << "x" << c.output.height
                                        << (c.aspect == Aspect::Classic ? " classic" : " square")
                                        << (c.integer ? " integer" : ""));
        EXPECT_EQ(layout.picture, c.picture);
        EXPECT_EQ(layout.blockWidth, c.blockWidth);
        EXPECT_EQ(layout.blockHeight, c.blockHeight);
        EXPECT_EQ(layout.linear, c.linear);
    }
}

TEST(ViewLayout, SmoothPictureFitsCentredAndKeepsItsShape) {
    for (int width = 320; width <= 2600; width += 37) {
        for (int height = 200; height <= 1700; height += 29) {
            for (const Aspect aspect : {Aspect::Classic, Aspect::Square}) {
                const ViewLayout layout = layoutView({width, height}, aspect, false);
                const ViewRect& p = layout.picture;
                SCOPED_TRACE(testing::Message() << width << "x" << height);
                ASSERT_GE(p.x, 0);
                ASSERT_GE(p.y, 0);
                ASSERT_LE(p.x + p.width, width);
                ASSERT_LE(p.y + p.height, height);
                // It touches two opposite sides, and the borders are even.
                ASSERT_TRUE(p.width == width || p.height == height);
                ASSERT_LE(std::abs((width - p.width) - 2 * p.x), 1);
                ASSERT_LE(std::abs((height - p.height) - 2 * p.y), 1);
                // Its shape is 4:3 (or 8:5) to within the rounding of one pixel.
                const int ratioWidth = aspect == Aspect::Classic ? 4 : 8;
                const int ratioHeight = aspect == Aspect::Classic ? 3 : 5;
                ASSERT_LE(std::abs(p.width * ratioHeight - p.height * ratioWidth), ratioWidth);
                // The whole-number stage never outgrows the picture.
                ASSERT_LE(320 * layout.blockWidth, std::max(p.width, 320));
                ASSERT_LE(200 * layout.blockHeight, std::max(p.height, 200));
            }
        }
    }
}

TEST(ViewLayout, WindowSizeForScale) {
    EXPECT_EQ(windowSizeForScale(0, Aspect::Classic), (Size{960, 720}));
    EXPECT_EQ(windowSizeForScale(2, Aspect::Classic), (Size{640, 480}));
    EXPECT_EQ(windowSizeForScale(0, Aspect::Square), (Size{960, 600}));
    EXPECT_EQ(windowSizeForScale(4, Aspect::Square), (Size{1280, 800}));
}

}  // namespace
}  // namespace plix::desktop
