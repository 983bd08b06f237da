// Where the screen goes in the window: the 4:3 picture, square pixels,
// integer scaling, and the default window sizes.
#include "hosts/desktop/view_layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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
        // Integer: the widest block of height nearest 1.2 times its width
        // that fits; 3 x 4 does not fit 720 rows, so 2 x 2.
        {{960, 720}, Aspect::Classic, true, {160, 160, 640, 400}, 2, 2, false},
        {{960, 800}, Aspect::Classic, true, {0, 0, 960, 800}, 3, 4, false},
        {{1279, 1000}, Aspect::Classic, true, {159, 100, 960, 800}, 3, 4, false},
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
    struct Case {
        int scale;
        Aspect aspect;
        bool integer;
        Size size;
    };
    const Case cases[] = {
        {0, Aspect::Classic, false, {960, 720}},
        {2, Aspect::Classic, false, {640, 480}},
        {0, Aspect::Square, false, {960, 600}},
        {4, Aspect::Square, false, {1280, 800}},
        // Integer, classic: the blocks nearest 1 : 1.2, never a 4:3 window
        // whose picture would be 960 x 600.
        {0, Aspect::Classic, true, {960, 800}},
        {1, Aspect::Classic, true, {320, 200}},
        {2, Aspect::Classic, true, {640, 400}},
        {4, Aspect::Classic, true, {1280, 1000}},
        {5, Aspect::Classic, true, {1600, 1200}},
        {8, Aspect::Classic, true, {2560, 2000}},
        {3, Aspect::Square, true, {960, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowSizeForScale(c.scale, c.aspect, c.integer), c.size)
            << c.scale << (c.integer ? " integer" : "");
        // The window holds its own integer picture exactly.
        if (c.integer && c.scale > 0) {
            const ViewLayout layout = layoutView(c.size, c.aspect, true);
            EXPECT_EQ(layout.picture, (ViewRect{0, 0, c.size.width, c.size.height})) << c.scale;
        }
    }
}

TEST(ViewLayout, WindowPlanFitsTheDisplay) {
    struct Case {
        int scale;
        bool integer;
        Size usable;
        double pixelsPerUnit;
        Size window;
        bool clamped;
    };
    const Case cases[] = {
        // Room enough: the size asked for.
        {0, false, {1280, 1024}, 1, {960, 720}, false},
        {0, true, {1280, 1024}, 1, {960, 800}, false},
        {5, true, {1920, 1200}, 1, {1600, 1200}, false},
        // --scale 5 on 1280 x 1024 less a panel: the largest 4:3 that fits.
        {5, false, {1280, 1000}, 1, {1280, 960}, true},
        {5, false, {1920, 1050}, 1, {1400, 1050}, true},
        // Integer: the largest whole blocks that fit.
        {5, true, {1280, 1024}, 1, {1280, 1000}, true},
        {0, true, {1366, 740}, 1, {640, 400}, true},
        {16, true, {800, 600}, 1, {640, 400}, true},
        // The default on a small laptop screen.
        {0, false, {1024, 576}, 1, {768, 576}, true},
        // Never below 320 x 240.
        {1, false, {1280, 1024}, 1, {320, 240}, false},
        {3, false, {300, 200}, 1, {320, 240}, true},
        // Two pixels per window unit: the window's size in pixels is the
        // size asked for, and the display's room is counted in pixels.
        {0, false, {1440, 900}, 2, {480, 360}, false},
        {4, false, {1440, 900}, 2, {640, 480}, false},
        {5, false, {1440, 900}, 2, {800, 600}, false},
        {8, false, {1440, 900}, 2, {1200, 900}, true},
        {0, true, {1512, 945}, 2, {480, 400}, false},
        {0, false, {1280, 800}, 1.5, {640, 480}, false},
        // No usable area reported: the size asked for.
        {3, false, {0, 0}, 1, {960, 720}, false},
    };
    for (const Case& c : cases) {
        const WindowPlan plan =
            planWindow(c.scale, Aspect::Classic, c.integer, c.usable, c.pixelsPerUnit);
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << (c.integer ? " integer " : " ") << c.usable.width
                     << "x" << c.usable.height << " at " << c.pixelsPerUnit);
        EXPECT_EQ(plan.size, c.window);
        EXPECT_EQ(plan.clamped, c.clamped);
    }
}

TEST(ViewLayout, AWindowFitsWithItsFrame) {
    // A title bar of 20 and borders of 1 (5 below), as openbox draws them.
    const Frame titled{1, 20, 1, 5};
    const ViewRect wide{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        WindowPlace place;
        Frame frame;
        bool fits;
    };
    const Case cases[] = {
        {"the default window in the middle", {480, 167, 960, 720, false}, titled, true},
        {"as tall as the display, without a frame", {240, 0, 1440, 1080, false}, Frame{}, true},
        {"as tall as the display, with a title bar", {240, 0, 1440, 1080, false}, titled, false},
        {"frame exactly as tall as the display", {240, 0, 1440, 1055, false}, titled, true},
        {"partly off the display, its centre on it", {1500, 700, 700, 500, false}, titled, true},
        {"its centre off the display", {1700, 900, 700, 500, false}, titled, false},
        {"left of the display", {-800, 100, 700, 500, false}, Frame{}, false},
        {"no size", {10, 10, 0, 500, false}, Frame{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeFits(c.place, c.frame, wide), c.fits) << c.what;
    }
    // A window that does not fit gets the room inside the frame, centred
    // frame and all.
    EXPECT_EQ(roomInside(wide, titled), (Size{1918, 1055}));
    EXPECT_EQ(centredPlace(Size{1406, 1055}, titled, wide), (ViewRect{256, 0, 1406, 1055}));
    EXPECT_EQ(centredPlace(Size{960, 720}, Frame{}, ViewRect{100, 50, 1280, 1024}),
              (ViewRect{260, 202, 960, 720}));
}

TEST(ViewLayout, DisplayAtAPoint) {
    // Two displays side by side, a third above the second, and a gap.
    const ViewRect displays[] = {
        {0, 0, 1920, 1080}, {1920, 0, 2560, 1440}, {1920, -1200, 1600, 1200}};
    struct Case {
        int x;
        int y;
        int display;
    };
    const Case cases[] = {
        {0, 0, 0},        {1919, 1079, 0}, {1920, 0, 1},    {4000, 1400, 1}, {2000, -1, 2},
        {2000, -1200, 2}, {-50, 500, 0},   {1000, 1300, 0}, {5000, 700, 1},  {1950, -5000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayAt(c.x, c.y, displays), c.display) << c.x << "," << c.y;
    }
    EXPECT_EQ(displayAt(10, 10, {}), 0);
}

// The scan lines: the lower third of every screen row, once rows are 3
// pixels tall; none below that.
TEST(ViewLayout, ScanLineBands) {
    const struct {
        ViewRect picture;
        std::size_t count;
        ViewRect first;  // the first row's band
        ViewRect last;   // the last row's
    } cases[] = {
        {{0, 0, 320, 200}, 0, {}, {}},
        {{0, 0, 640, 400}, 0, {}, {}},
        {{0, 20, 800, 599}, 0, {}, {}},
        // Rows of 3: the bottom row of each.
        {{0, 0, 800, 600}, 200, {0, 2, 800, 1}, {0, 599, 800, 1}},
        // The default window: rows of 3 and 4, one row of each darkened.
        {{0, 0, 960, 720}, 200, {0, 2, 960, 1}, {0, 719, 960, 1}},
        // Rows of 6 (5 x 6 blocks), in a picture off the window's corner.
        {{40, 10, 1600, 1200}, 200, {40, 14, 1600, 2}, {40, 1208, 1600, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.height);
        const std::vector<ViewRect> bands = scanLineBands(c.picture);
        ASSERT_EQ(bands.size(), c.count);
        if (bands.empty()) continue;
        EXPECT_EQ(bands.front(), c.first);
        EXPECT_EQ(bands.back(), c.last);
        // Each band ends its row, and the rows fill the picture.
        for (std::size_t y = 0; y < bands.size(); ++y) {
            const int rowEnd = c.picture.y + static_cast<int>((static_cast<long long>(y) + 1) *
                                                              c.picture.height / 200);
            EXPECT_EQ(bands[y].y + bands[y].height, rowEnd) << y;
            EXPECT_GE(bands[y].height, 1);
        }
    }
}

}  // namespace
}  // namespace plix::desktop
