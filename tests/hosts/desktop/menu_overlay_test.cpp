// The menu's box over pictures of every size, its lines and its wrapped help.
#include "hosts/desktop/menu_overlay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plix::desktop {
namespace {

bool inside(const ViewRect& inner, const ViewRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST(MenuLayout, TheBoxFitsThePictureFromTheSmallestWindowToFullScreen) {
    struct Case {
        ViewRect picture;
        int unit;
    };
    const Case cases[] = {
        {{0, 0, 320, 240}, 1},      // a 320 x 240 window at 4:3
        {{0, 20, 320, 200}, 1},     // square pixels
        {{0, 0, 960, 720}, 3},      // the default window
        {{240, 0, 1440, 1080}, 4},  // full screen on 1920 x 1080
        {{0, 0, 3840, 2880}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + " x " + std::to_string(c.picture.height));
        for (const std::size_t lines : {3U, 10U, 12U, 40U}) {
            const MenuLayout layout = layoutMenu(c.picture, lines, 0);
            EXPECT_EQ(layout.unit, c.unit);
            EXPECT_TRUE(inside(layout.box, c.picture));
            EXPECT_GE(layout.columns, 30);
            // The top page (10 lines) and most others show whole; a longer
            // one scrolls.
            if (lines <= 12) {
                EXPECT_EQ(layout.shown, lines);
            }
            EXPECT_LE(layout.noteY + 8 * layout.unit, layout.box.y + layout.box.height);
        }
    }
}

TEST(MenuLayout, ALongPageScrollsToItsChosenLineAndPointsFindLines) {
    const ViewRect picture{0, 0, 320, 240};
    const std::size_t lines = 40;
    const MenuLayout top = layoutMenu(picture, lines, 0);
    ASSERT_LT(top.shown, lines);
    EXPECT_EQ(top.first, 0U);
    const MenuLayout bottom = layoutMenu(picture, lines, lines - 1);
    EXPECT_EQ(bottom.first + bottom.shown, lines);

    // The middle of each line shown is that line; above the lines and
    // outside the box is none.
    for (std::size_t row = 0; row < bottom.shown; ++row) {
        const int y = bottom.linesY + static_cast<int>(row) * bottom.lineHeight + 4;
        EXPECT_EQ(lineAt(bottom, lines, bottom.left + 8, y), bottom.first + row);
    }
    EXPECT_EQ(lineAt(bottom, lines, bottom.left, bottom.titleY), std::nullopt);
    EXPECT_EQ(lineAt(bottom, lines, bottom.box.x - 1, bottom.linesY + 4), std::nullopt);
    const MenuLayout shortPage = layoutMenu(picture, 3, 0);
    EXPECT_EQ(lineAt(shortPage, 3, shortPage.left, shortPage.linesY + 3 * shortPage.lineHeight + 2),
              std::nullopt);
}

TEST(MenuLayout, ALineHoldsItsLabelAndValueInItsColumns) {
    struct Case {
        realtime::MenuLine line;
        int columns;
        std::string text;
    };
    const Case cases[] = {
        {{"Volume", "80 %", false, false}, 16, "Volume      80 %"},
        {{"Sound", "", true, false}, 10, "Sound    >"},
        {{"Volume", "80 %", false, true}, 16, "Volume*     80 %"},
        {{"Resume", "", false, false}, 8, "Resume  "},
        // A long label gives way to the value; a long value is cut.
        {{"Pause on focus loss", "off", false, false}, 12, "Pause on off"},
        {{"Turn left", "Ins, Left, z, x, Keypad 4", false, false}, 12, "T Ins, Left,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineText(c.line, c.columns), c.text);
        EXPECT_EQ(lineText(c.line, c.columns).size(), static_cast<std::size_t>(c.columns));
    }
}

}  // namespace
}  // namespace plix::desktop
