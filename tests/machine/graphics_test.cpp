// Modes, colours, lines, boxes and single pixels of the graphics screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "machine/pacing.hpp"
#include "machine/screen_fixture.hpp"

namespace plix::test {
namespace {

// Walks one screen through start, first select, repeated select, return to text mode and a second
// select. The order matters, because each step relies on the state left by the one before.
TEST(ScreenMode, StartsInClearedTextModeAndSwitchesOnce) {
    Screen screen;
    EXPECT_FALSE(screen.inGraphicsMode());
    // Every pixel has to be colour 0, since the number of such pixels equals the size of the whole
    // screen, 320 * 200 = 64000.
    EXPECT_EQ(pixelsOfColour(screen, 0).size(), std::size_t{kScreenWidth * kScreenHeight});

    // A real switch puts the last point at the middle of the screen, (160, 100). The later checks
    // use that value to tell a switch from a call that changed nothing.
    screen.selectGraphicsMode(1);
    EXPECT_TRUE(screen.inGraphicsMode());
    EXPECT_EQ(screen.lastPointX(), 160);
    EXPECT_EQ(screen.lastPointY(), 100);

    // Already in mode 1: pixels, cursor and last point all stay.
    screen.setPixel(5, 6, 2);
    // The cursor takes row first and then column, the reverse of the x, y order used for pixels.
    screen.placeCursor(10, 20);
    screen.selectGraphicsMode(1);
    EXPECT_EQ(screen.pixel(5, 6), 2);
    EXPECT_EQ(screen.cursorRow(), 10);
    EXPECT_EQ(screen.cursorColumn(), 20);
    EXPECT_EQ(screen.lastPointX(), 5);
    EXPECT_EQ(screen.lastPointY(), 6);

    // Back in text mode the screen is cleared; the next select switches again.
    screen.enterTextMode();
    EXPECT_FALSE(screen.inGraphicsMode());
    EXPECT_EQ(screen.pixel(5, 6), 0);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // Drawn while still in text mode, so that the select below has something to wipe. Had the
    // select been ignored as a repeat, pixel (7, 7) would still be 1 and the last point's x would
    // be 7 instead of 160.
    screen.setPixel(7, 7, 1);
    screen.selectGraphicsMode(1);
    EXPECT_EQ(screen.pixel(7, 7), 0);
    EXPECT_EQ(screen.lastPointX(), 160);
}

TEST(ScreenMode, OnlyModeOneIsOffered) {
    // A fresh screen for each number means every refusal is judged from text mode, and the check
    // after it shows that the refused call did not switch.
    for (const int mode : {0, 2, -1, 256}) {
        Screen screen;
        expectIllegalFunctionCall([&] { screen.selectGraphicsMode(mode); }, "Select graphics mode");
        EXPECT_FALSE(screen.inGraphicsMode());
    }
}

TEST(ScreenClear, ClearsPixelsCursorAndLastPoint) {
    Screen screen = graphicsScreen();
    // Before the clear, the pixels, the cursor and the last point must all differ from their reset
    // values, or the checks would pass with a clear that did nothing. The fill covers every pixel
    // and also leaves the last point on its second corner, (319, 199).
    screen.fillBox(0, 0, 319, 199, 2);
    screen.placeCursor(25, 40);
    screen.clear();
    EXPECT_EQ(pixelsOfColour(screen, 0).size(), std::size_t{kScreenWidth * kScreenHeight});
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.lastPointX(), 160);
    EXPECT_EQ(screen.lastPointY(), 100);
}

TEST(ScreenColours, PalettesAndBackground) {
    // Entry 0 of the shown colours is the background, and entries 1 to 3 come from the palette.
    struct Case {
        int background, palette;
        std::array<Rgb, 4> shown;
    };
    // The rows pin how large arguments are reduced. An odd palette number gives cyan, magenta and
    // white, an even one green, red and brown, so 3 acts as 1 and 2 as 0. Background 255 shows as
    // 15, white. Backgrounds 8, 14 and 255 also brighten the other three colours, so cyan (0, 170,
    // 170) becomes (85, 255, 255).
    const Case cases[] = {
        {0, 1, {{{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}}}},
        {0, 0, {{{0, 0, 0}, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}}}},
        {1, 3, {{{0, 0, 170}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}}}},
        {8, 1, {{{85, 85, 85}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}}}},
        {14, 2, {{{255, 255, 85}, {85, 255, 85}, {255, 85, 85}, {255, 255, 85}}}},
        {255, 255, {{{255, 255, 255}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}}}},
    };
    for (const Case& c : cases) {
        Screen screen = graphicsScreen();
        screen.setColours(c.background, c.palette);
        const auto shown = screen.shownColours();
        for (int index = 0; index < 4; ++index) {
            EXPECT_TRUE(shown[index] == c.shown[index])
                << "background " << c.background << " palette " << c.palette << " colour " << index;
        }
    }
}

TEST(ScreenColours, ArgumentsOutsideAByteAreIllegal) {
    // Each argument is too large on its own once, then both are, and the last pair has a negative
    // background.
    const std::pair<int, int> cases[] = {{256, 1}, {0, 256}, {1000, 1000}, {-1, 1}};
    for (const auto& colours : cases) {
        Screen screen = graphicsScreen();
        expectIllegalFunctionCall([&] { screen.setColours(colours.first, colours.second); },
                                  "Set colours");
        // Colour 1 must still be the cyan of the starting palette. With {0, 256}, a palette number
        // cut down to a byte would be 0 and turn this entry green, (0, 170, 0).
        EXPECT_TRUE(screen.shownColours()[1] == (Rgb{0, 170, 170}));
    }
}

TEST(ScreenColours, ChangingThemCountsAsAWrite) {
    Screen screen = graphicsScreen();
    const auto before = screen.writeCount();
    // Background 0 with palette 1 is what the screen already shows, so the count must stand still.
    // Only the change to palette 0 below has to raise it, and by how much is left open.
    screen.setColours(0, 1);
    EXPECT_EQ(screen.writeCount(), before);
    screen.setColours(0, 0);
    EXPECT_GT(screen.writeCount(), before);
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    // That order is row by row from the top, and left to right within a row, whichever way the
    // line was drawn. An upward line from (3, 10) to (6, 7) is therefore listed starting with (6,
    // 7).
    std::vector<Point> drawn;  // in the order pixelsOfColour lists them
};

TEST(ScreenLine, ExactPixelsInEachDirection) {
    // The pixels agree with an error term that starts at half the major distance, grows by the
    // minor distance at each step, and moves the line sideways on reaching the major distance. For
    // (0, 0) to (4, 1) it starts at 2, is 3 at x = 1, and reaches 4 at x = 2, where y becomes 1.
    // Drawing from the other end moves the bend, so both directions have rows of their own.
    const LineCase cases[] = {
        {"shallow forward", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"shallow backward", 4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {"steep forward", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"steep backward", 1, 4, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        // An odd major distance: the error term starts at 3 / 2 = 1.
        {"odd major forward", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"odd major steep", 5, 0, 6, 5, {{5, 0}, {5, 1}, {5, 2}, {6, 3}, {6, 4}, {6, 5}}},
        {"45 degrees up", 3, 10, 6, 7, {{6, 7}, {5, 8}, {4, 9}, {3, 10}}},
        {"single point", 9, 9, 9, 9, {{9, 9}}},
        {"vertical upward", 2, 5, 2, 2, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {"vertical at the far corner", 319, 199, 319, 197, {{319, 197}, {319, 198}, {319, 199}}},
        {"vertical the screen's height", 0, 0, 0, 199,
         [] {
             // A lambda called on the spot builds the 200 expected points, (0, 0) to (0, 199),
             // inside the initialiser. Its result initialises a vector of Point, so the pair type
             // here must match Point.
             std::vector<std::pair<int, int>> column;
             for (int y = 0; y < kScreenHeight; ++y) column.emplace_back(0, y);
             return column;
         }()},
        {"vertical clamped below", 5, 198, 5, 250, {{5, 198}, {5, 199}}},
        {"vertical clamped above", 6, -9, 6, 1, {{6, 0}, {6, 1}}},
        {"vertical left of the screen", -4, 1, -4, 2, {{0, 1}, {0, 2}}},
        {"vertical right of the screen", 400, 3, 400, 3, {{319, 3}}},
        {"horizontal leftward", 7, 3, 4, 3, {{4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        // Each endpoint is clamped on its own: (-3, 2) becomes (0, 2), so the
        // line's slope changes instead of its being cut at the edge.
        {"clamped left", -3, 2, 4, 0, {{3, 0}, {4, 0}, {1, 1}, {2, 1}, {0, 2}}},
        {"clamped far corner", 317, 197, 500, 500, {{317, 197}, {318, 198}, {319, 199}}},
        {"both clamped", -50, -50, -10, -20, {{0, 0}}},
    };
    for (const LineCase& c : cases) {
        Screen screen = graphicsScreen();
        // Time and write count are read after the screen is set up, so the differences below hold
        // the cost of the line alone.
        const auto nanos = screen.machineNanos();
        const auto writes = screen.writeCount();
        screen.drawLine(c.x1, c.y1, c.x2, c.y2, 2);
        EXPECT_EQ(pixelsOfColour(screen, 2), c.drawn) << c.name;
        // The last point keeps the endpoint as it was passed, not as it was clamped. The line to
        // (500, 500) stops drawing at (319, 199), yet leaves the last point at (500, 500).
        EXPECT_EQ(screen.lastPointX(), c.x2) << c.name;
        EXPECT_EQ(screen.lastPointY(), c.y2) << c.name;
        // One call, and each pixel of the line written once.
        EXPECT_EQ(screen.machineNanos() - nanos,
                  pacing::kScreenCallNanos + c.drawn.size() * pacing::kPixelWriteNanos)
            << c.name;
        // The write count goes up once per call, however many pixels the line has, and also when
        // clamping leaves a single pixel.
        EXPECT_EQ(screen.writeCount() - writes, 1u) << c.name;
    }
}

TEST(ScreenLine, LongLinesReachTheirEndpointAndStayConnected) {
    const int ends[][4] = {{0, 0, 319, 199},   {319, 0, 0, 199},   {10, 190, 300, 5},
                           {160, 100, 161, 0}, {0, 100, 319, 101}, {200, 7, 13, 150}};
    for (const auto& e : ends) {
        Screen screen = graphicsScreen();
        screen.drawLine(e[0], e[1], e[2], e[3], 1);
        const auto drawn = pixelsOfColour(screen, 1);
        // A line takes one step at a time along its longer axis, so it has one pixel more than
        // that distance. From (200, 7) to (13, 150) the distances are 187 and 143, which gives 188
        // pixels.
        const int major = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]));
        EXPECT_EQ(drawn.size(), std::size_t(major + 1));
        EXPECT_EQ(screen.pixel(e[0], e[1]), 1);
        EXPECT_EQ(screen.pixel(e[2], e[3]), 1);
    }
}

TEST(ScreenLine, DefaultAndOddColours) {
    Screen screen = graphicsScreen();
    // The default colour draws as colour 3.
    screen.drawLine(0, 0, 5, 0, kDefaultColour);
    EXPECT_EQ(screen.pixel(3, 0), 3);
    // Colours the game never passes stay within the two colour bits.
    screen.drawLine(0, 1, 5, 1, 6);
    EXPECT_LE(screen.pixel(3, 1), 3);
}

TEST(ScreenLine, ContinueLineFromAnOffScreenSetPixel) {
    Screen screen = graphicsScreen();
    // A pixel off the screen draws nothing but still moves the last point, and the next continued
    // line starts from there.
    screen.setPixel(400, 50, 1);
    EXPECT_EQ(pixelsOfColour(screen, 1).size(), 0u);
    EXPECT_EQ(screen.lastPointX(), 400);
    EXPECT_EQ(screen.lastPointY(), 50);
    // The line starts from (400, 50) clamped for drawing to (319, 50).
    screen.continueLine(310, 50, 1);
    // Ten pixels, x = 310 to 319. The line is drawn leftward from 319, but the expected list runs
    // left to right to match pixelsOfColour.
    std::vector<Point> expected;
    for (int x = 310; x <= 319; ++x) expected.emplace_back(x, 50);
    EXPECT_EQ(pixelsOfColour(screen, 1), expected);
    EXPECT_EQ(screen.lastPointX(), 310);
}

TEST(ScreenLine, OutlineOfOneDrawAndThreeContinues) {
    Screen screen = graphicsScreen();
    // Colour -1 draws as 3. Each continued line begins on the pixel where the previous one ended,
    // so shared corners count once: 11 for the first line, 10 new ones for each of the next two,
    // and 9 for the last, whose two ends are both already drawn.
    screen.drawLine(0, 40, 10, 40, -1);
    screen.continueLine(20, 30, -1);
    screen.continueLine(10, 30, -1);
    screen.continueLine(0, 40, -1);
    EXPECT_EQ(pixelsOfColour(screen, 3).size(), std::size_t{11 + 10 + 10 + 9});
    EXPECT_EQ(screen.pixel(15, 35), 3);
    EXPECT_EQ(screen.pixel(5, 35), 3);
    EXPECT_EQ(screen.lastPointX(), 0);
    EXPECT_EQ(screen.lastPointY(), 40);
}

// The same pixels, machine time, write count and last point.
void expectSameScreen(const Screen& one, const Screen& calls) {
    // This form of std::equal takes no end for the second range, so it relies on both screens
    // having the same number of pixels.
    EXPECT_TRUE(std::equal(one.pixels().begin(), one.pixels().end(), calls.pixels().begin()));
    EXPECT_EQ(one.machineNanos(), calls.machineNanos());
    EXPECT_EQ(one.writeCount(), calls.writeCount());
    EXPECT_EQ(one.lastPointX(), calls.lastPointX());
    EXPECT_EQ(one.lastPointY(), calls.lastPointY());
}

// A run of lines in one call against Draw line for each of them in turn.
TEST(ScreenLine, RunOfLinesIsEachLineInTurn) {
    // Line k is the first line moved by k times the step, in colour k modulo the number of
    // colours. With {0, 0, 0, 1}, every fourth line is drawn in colour 1.
    struct Case {
        const char* name;
        int x1, y1, x2, y2, count, stepX, stepY;
        std::vector<int> colours;
    };
    // Several rows sit right at a limit. 101 lines stepping left from x = 100 end exactly on
    // column 0, while 30 lines stepping right from x = 300 end at 329, ten columns past the last
    // one.
    const Case cases[] = {
        {"vertical, stepping right", 0, 170, 0, 196, 217, 1, 0, {0, 3}},
        {"vertical, up, stepping right", 10, 60, 10, 40, 30, 1, 0, {1}},
        {"vertical, sheared left and down", 100, 96, 100, 74, 101, -1, 1, {3, 0}},
        {"vertical, sheared right and up", 20, 150, 20, 160, 80, 1, -1, {1, 2, 3}},
        {"vertical, sheared right and down", 20, 50, 20, 40, 60, 1, 1, {2, 0}},
        {"vertical, stepping down a row", 40, 30, 40, 35, 20, 0, 1, {1, 2}},
        {"single points along a row", 5, 9, 5, 9, 12, 1, 0, {1, 2, 3}},
        {"single points down a diagonal", 5, 9, 5, 9, 12, -1, 1, {1, 3}},
        {"floor diagonals down and left", 100, 97, 10, 187, 213, 1, 0, {0, 0, 0, 1}},
        {"diagonals down and right, stepping left", 200, 20, 260, 80, 50, -1, 0, {1, 2}},
        {"diagonals up and left", 80, 90, 40, 50, 7, 1, 0, {3}},
        {"diagonals stepping down", 30, 10, 60, 40, 25, 0, 1, {1, 2, 3, 0}},
        {"diagonals stepping down and left", 30, 10, 0, 40, 25, -1, 1, {2, 1}},
        {"the whole screen's width", 0, 0, 0, 199, 320, 1, 0, {2, 3}},
        {"default and odd colours", 50, 50, 50, 60, 8, 1, 0, {kDefaultColour, 5, 6}},
        {"one line", 7, 8, 7, 20, 1, 1, 0, {1}},
        {"no lines", 7, 8, 7, 20, 0, 1, 0, {1}},
        {"no lines, a negative count", 7, 8, 7, 20, -4, 1, 0, {1}},
        // Call by call: ends off the screen, lines that share pixels, other slopes.
        {"the last line beyond the right edge", 300, 10, 300, 30, 30, 1, 0, {1, 2}},
        {"ends above the screen", 50, -5, 50, 20, 10, 1, 0, {3, 1}},
        {"ends off the screen, sheared", 5, 190, 5, 170, 12, -1, 1, {2}},
        {"diagonals leaving at the bottom", 100, 150, 50, 200, 10, 1, 0, {1}},
        {"steps of two columns", 10, 10, 10, 20, 20, 2, 0, {1, 2}},
        {"stepping in place", 10, 10, 10, 20, 3, 0, 0, {1, 2, 3}},
        {"diagonals stepping along themselves", 10, 10, 20, 20, 5, 1, 1, {1, 2}},
        {"vertical, sheared two rows at a time", 60, 10, 60, 20, 15, 1, 2, {3, 2}},
        {"shallow lines side by side", 10, 10, 40, 20, 6, 1, 0, {1, 2}},
        {"horizontal lines", 10, 10, 40, 10, 6, 0, 1, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen run = graphicsScreen();
        run.setPixel(0, 0, 3);
        run.setPixel(2, 1, 1);
        // Two rows of four pixels at two bits each take one byte per row, and four more bytes go
        // ahead of them.
        std::vector<std::uint8_t> image(4 + 2);
        run.copyBlock(0, 0, 3, 1, image);
        run.fillBox(0, 60, 319, 140, 2);  // something to draw over
        run.putBlock(98, 95, image);      // held until the pixels are next touched
        // Copied after the put, so both screens start with the same pixels, clock, write count and
        // held put.
        Screen calls = run;

        run.drawLines(c.x1, c.y1, c.x2, c.y2, c.count, c.stepX, c.stepY, c.colours);
        // A count of zero or less makes no calls here, so the run must then leave pixels, time,
        // write count and last point untouched.
        for (int k = 0; k < c.count; ++k) {
            calls.drawLine(c.x1 + k * c.stepX, c.y1 + k * c.stepY, c.x2 + k * c.stepX,
                           c.y2 + k * c.stepY, c.colours[k % c.colours.size()]);
        }
        expectSameScreen(run, calls);
    }
}

TEST(ScreenLine, RunOfLinesNeedsAColour) {
    Screen screen = graphicsScreen();
    // The colour of a line is picked by its number modulo the size of the list, which has no
    // meaning for an empty list, so the call must throw.
    EXPECT_THROW(screen.drawLines(0, 0, 0, 10, 3, 1, 0, {}), std::invalid_argument);
    EXPECT_EQ(screen.writeCount(), graphicsScreen().writeCount());
}

TEST(ScreenBox, OutlineWithClampedCorners) {
    Screen screen = graphicsScreen();
    // The corners are clamped before drawing, to (0, 3) and (4, 199). The left and bottom edges
    // therefore appear along the screen's border instead of being lost outside it.
    screen.drawBox(-5, 3, 4, 300, 1);
    std::vector<Point> expected;
    for (int y = 3; y <= 199; ++y) {
        for (int x = 0; x <= 4; ++x) {
            if (y == 3 || y == 199 || x == 0 || x == 4) expected.emplace_back(x, y);
        }
    }
    EXPECT_EQ(pixelsOfColour(screen, 1), expected);
    EXPECT_EQ(screen.lastPointX(), 4);
    EXPECT_EQ(screen.lastPointY(), 300);
}

TEST(ScreenBox, FillIsTheSameWhicheverCornersComeFirst) {
    const int corners[][4] = {
        {2, 45, 316, 74}, {316, 74, 2, 45}, {2, 74, 316, 45}, {316, 45, 2, 74}};
    for (const auto& c : corners) {
        Screen screen = graphicsScreen();
        screen.fillBox(c[0], c[1], c[2], c[3], 1);
        const auto filled = pixelsOfColour(screen, 1);
        // An assertion that ends the test, because front() and back() below must not be called on
        // an empty list. Both corners are included: 316 - 2 + 1 = 315 columns and 74 - 45 + 1 = 30
        // rows.
        ASSERT_EQ(filled.size(), std::size_t{315 * 30});
        EXPECT_EQ(filled.front(), Point(2, 45));
        EXPECT_EQ(filled.back(), Point(316, 74));
        // The last point is the second corner in the order given, which need not be the lower
        // right one.
        EXPECT_EQ(screen.lastPointX(), c[2]);
        EXPECT_EQ(screen.lastPointY(), c[3]);
    }
}

TEST(ScreenBox, FillClampsToTheScreen) {
    Screen screen = graphicsScreen();
    screen.fillBox(-100, 190, 1000, 5000, 2);
    const auto filled = pixelsOfColour(screen, 2);
    EXPECT_EQ(filled.size(), std::size_t{320 * 10});
    EXPECT_EQ(filled.front(), Point(0, 190));
}

TEST(ScreenPixel, ReadAndWriteAtAndBeyondTheEdges) {
    Screen screen = graphicsScreen();
    screen.setPixel(0, 0, 1);
    screen.setPixel(319, 199, 2);
    screen.setPixel(-1, 0, 3);
    screen.setPixel(0, 200, 3);
    EXPECT_EQ(pixelsOfColour(screen, 3).size(), 0u);
    EXPECT_EQ(screen.readPixel(0, 0), 1);
    EXPECT_EQ(screen.readPixel(319, 199), 2);
    // Outside the screen a read gives -1, which cannot be mistaken for one of the colours 0 to 3.
    // The four points lie one step beyond each edge.
    for (const auto& [x, y] : {Point{-1, 0}, Point{320, 0}, Point{0, -1}, Point{0, 200}}) {
        EXPECT_EQ(screen.readPixel(x, y), -1) << x << "," << y;
    }
    // Reading leaves the last point where the last write put it.
    EXPECT_EQ(screen.lastPointX(), 0);
    EXPECT_EQ(screen.lastPointY(), 200);
    screen.setPixel(7, 8, -1);
    EXPECT_EQ(screen.readPixel(7, 8), 3);
}

TEST(ScreenPacing, CallsAndPixelsCostMachineTime) {
    Screen screen = graphicsScreen();
    const auto start = screen.machineNanos();
    screen.drawLine(10, 10, 10, 30, 1);  // 21 pixels
    EXPECT_EQ(screen.machineNanos() - start,
              pacing::kScreenCallNanos + 21 * pacing::kPixelWriteNanos);
    // The clock is read again before each call, so the price of the line does not enter into that
    // of the read.
    const auto beforeRead = screen.machineNanos();
    screen.readPixel(10, 10);
    EXPECT_EQ(screen.machineNanos() - beforeRead,
              pacing::kScreenCallNanos + pacing::kReadPixelNanos);
    const auto beforeFill = screen.machineNanos();
    screen.fillBox(0, 0, 9, 1, 2);  // 20 pixels
    EXPECT_EQ(screen.machineNanos() - beforeFill,
              pacing::kScreenCallNanos + 20 * pacing::kPixelWriteNanos);
}

// Finding a colour down a column gives the row and the machine time of the
// Read pixel calls it stands for, pixels off the screen reading as -1.
TEST(ScreenRead, FindInColumnIsReadPixelUntilTheColour) {
    struct Case {
        const char* name;
        int x, from, to;
    };
    const Case cases[] = {
        {"found at the first row", 40, 20, 30},
        {"found below the first row", 40, 12, 30},
        {"below the last row asked", 40, 2, 19},
        {"nothing to find", 41, 0, 199},
        {"an empty range", 40, 25, 24},
        {"one row", 40, 20, 20},
        {"rows above and below the screen", 42, -5, 205},
        {"left of the screen", -1, 0, 30},
        {"right of the screen", kScreenWidth, 0, 30},
        {"off the screen, empty range", -1, 9, 3},
        {"all above the screen", 40, -9, -2},
        {"all below the screen", 40, 200, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen found = graphicsScreen();
        found.setPixel(40, 20, 3);
        found.setPixel(40, 24, 3);
        found.setPixel(40, 10, 3);
        found.setPixel(42, 199, 3);
        found.setPixel(41, 5, 2);
        // Both screens start from the same pixels and the same clock, so their total times can be
        // compared directly.
        Screen read = found;
        // The reference search. In column 40 a start at row 12 reads nine pixels and stops at 20,
        // and a start at row 2 stops at 10. When nothing is found the row ends one past the range,
        // 200 for 0 to 199, and an empty range gives back its start without a read.
        int row = c.from;
        while (row <= c.to && read.readPixel(c.x, row) != 3) ++row;
        EXPECT_EQ(found.findInColumn(c.x, c.from, c.to, 3), row);
        EXPECT_EQ(found.machineNanos(), read.machineNanos());
    }
}

// A wall column made of the calls it stands for: Read pixel down to colour 3,
// the extra reads of a cut column at normal speed, the body's Draw line and
// Set pixel at the top.
void wallColumnByCalls(Screen& screen, int x, int top, int bottom, int colour, bool readOnWhenCut) {
    // The body begins one row below the top, so a pixel of colour 3 on the top row itself does not
    // cut the column.
    const int first = top + 1;
    int cut = first;
    while (cut <= bottom && screen.readPixel(x, cut) != 3) ++cut;
    // Past the bottom means no colour 3 was met. This also holds when there are no rows to scan,
    // and the line then runs upward: with top 60 and bottom 55 it goes from row 61 to 55.
    if (cut > bottom) {
        screen.drawLine(x, first, x, bottom, colour);
    } else {
        if (readOnWhenCut) {
            // The results are dropped, as these reads matter for their machine time alone. They
            // start one row above the cut: with top 14, bottom 30 and the cut at 20, the scan
            // reads rows 15 to 20 and this loop rows 19 to 30, twelve more.
            for (int y = cut - 1; y <= bottom; ++y) screen.readPixel(x, y);
        }
        // With the cut on the first row there is no body. Drawing it anyway would run a line
        // upward from the first row onto the top.
        if (cut > first) screen.drawLine(x, first, x, cut - 1, colour);
    }
    // Comes last, so it overwrites whatever the body put on the top row and leaves the last point
    // at (x, top), even when that is off the screen.
    screen.setPixel(x, top, kDefaultColour);
}

// The one-call wall column against the calls it stands for.
TEST(ScreenRead, WallColumnIsItsReadsLineAndTopPixel) {
    struct Case {
        const char* name;
        int x, top, bottom;
        bool readOnWhenCut;
    };
    const Case cases[] = {
        {"nothing in the way", 41, 30, 52, false},
        {"cut below the top", 40, 14, 30, false},
        {"cut below the top, reading on", 40, 14, 30, true},
        {"cut at the first row", 40, 19, 30, true},
        {"cut at the last row", 40, 9, 20, true},
        {"rows above the screen", 43, -8, 6, false},
        {"rows below the screen", 42, 190, 212, true},
        {"left of the screen", -3, 20, 40, true},
        {"right of the screen", kScreenWidth + 2, 20, 40, false},
        {"no rows below the top", 44, 50, 50, false},
        {"one row below the top", 41, 60, 61, true},
        {"cut at the first row, no reading on", 40, 19, 30, false},
        {"top on the first row", 45, 0, 12, false},
        {"bottom on the last row, cut there", 42, 180, 199, true},
        {"bottom on the last row, nothing in the way", 41, 185, 199, true},
        {"last column", kScreenWidth - 1, 20, 40, false},
        {"the whole screen's height", 41, 0, 199, true},
        {"bottom above the top", 41, 60, 55, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen one = graphicsScreen();
        one.setPixel(40, 20, 3);
        one.setPixel(40, 10, 3);
        one.setPixel(42, 199, 3);
        // Colours 2 and 1 in columns 41 and 43 must not stop the scan, which looks for colour 3
        // alone.
        one.setPixel(41, 5, 2);
        one.setPixel(43, 3, 1);
        Screen calls = one;
        const int colour = 2;

        one.drawWallColumn(c.x, c.top, c.bottom, colour, c.readOnWhenCut);
        wallColumnByCalls(calls, c.x, c.top, c.bottom, colour, c.readOnWhenCut);
        expectSameScreen(one, calls);
    }
}

// Every column height up to 30 rows, with colour 3 at each row of it or at
// none, at both wall speeds, alone and as a run of one: the game's heights,
// whose bodies are written out row by row, and every other, which loops.
TEST(ScreenRead, WallColumnOfEveryHeightAndCut) {
    const int x = 77;
    const int top = 40;
    for (int rows = 1; rows <= 30; ++rows) {
        // The last value, one more than the rows, stands for a column with no cut. Over all
        // heights this makes 495 pairs of height and cut, each run at both speeds.
        for (int edge = 1; edge <= rows + 1; ++edge) {
            for (const bool readOnWhenCut : {false, true}) {
                SCOPED_TRACE(testing::Message() << rows << " rows, colour 3 at row " << edge
                                                << (readOnWhenCut ? ", reading on" : ""));
                Screen one = graphicsScreen();
                // Puts colour 1 all along the column, so the scan has to pass drawn pixels and the
                // body has to replace them.
                one.drawLine(x, top - 3, x, top + rows + 3, 1);  // a floor line under it
                if (edge <= rows) one.setPixel(x, top + edge, 3);
                one.setPixel(x, top + rows + 1, 3);  // just below the bottom: never scanned
                Screen calls = one;
                Screen run = one;
                // Takes the values 0, 1 and 2 in turn, so the body differs from the colour 3 of
                // the top pixel.
                const int colour = rows % 3;
                one.drawWallColumn(x, top, top + rows, colour, readOnWhenCut);
                // The run takes the height below the top where the single call takes the bottom
                // row. With a count of one, the steps and the second colour do not come into play.
                run.drawWallColumns(x, top, rows, 1, 1, 0, colour, 0, readOnWhenCut);
                wallColumnByCalls(calls, x, top, top + rows, colour, readOnWhenCut);
                expectSameScreen(one, calls);
                expectSameScreen(run, calls);
            }
        }
    }
}

// A column drawn through a held exclusive-or put sees the put's pixels, as
// Read pixel does, and the put stays applied under it.
TEST(ScreenRead, WallColumnSeesAHeldPut) {
    Screen one = graphicsScreen();
    one.placeCursor(1, 1);
    one.writeText("PLIX", TextEnding::None);
    // Four characters of eight pixels make 32 across, which is 8 bytes a row at two bits a pixel,
    // for 8 rows.
    std::vector<std::uint8_t> image(4 + 8 * 8);
    one.copyBlock(0, 0, 31, 7, image);
    // Removes the text after it was copied, so its pixels come back only through the put.
    one.clear();
    one.setPixel(5, 12, 3);
    // The put covers rows 4 to 11. The columns below scan rows 3 to 14, so they enter it, leave
    // it, and in column 5 can still meet the colour 3 at row 12.
    one.putBlock(0, 4, image);
    Screen calls = one;
    for (int x = 0; x < 12; ++x) {
        one.drawWallColumn(x, 2, 14, 1, true);
        wallColumnByCalls(calls, x, 2, 14, 1, true);
    }
    expectSameScreen(one, calls);
}

// A run of wall columns in one call against Draw wall column for each in turn.
TEST(ScreenRead, RunOfWallColumnsIsEachColumnInTurn) {
    // Column k has its top moved by k times the step and reaches height rows below it. The row
    // {70, 185, 6, 12, 0, 1} thus ends with a top at 196 and a bottom at 202, past the last row.
    struct Case {
        const char* name;
        int x, top, height, count, stepX, stepY;
        bool readOnWhenCut;
    };
    const Case cases[] = {
        {"along a row to the right, over a nearer top edge", 36, 12, 14, 3, 1, 0, true},
        {"along a row to the left", 44, 12, 14, 3, -1, 0, false},
        {"down and left", 45, 4, 22, 5, -1, 1, true},
        {"up and right", 30, 30, 6, 6, 1, -1, false},
        // Each column's top pixel lands on the body of the one before it.
        {"stacked down a row at a time", 60, 40, 6, 4, 0, 1, true},
        {"from the left edge", 0, 20, 6, 4, 1, 0, true},
        {"to the right edge", kScreenWidth - 3, 20, 6, 3, 1, 0, true},
        {"down to the last row", 60, 180, 19, 1, 1, 0, true},
        {"one column", 40, 8, 14, 1, 1, 0, true},
        {"no columns", 40, 8, 14, 0, 1, 0, true},
        // Column by column: a column beyond the screen, no rows below the tops.
        {"the last beyond the right edge", kScreenWidth - 2, 20, 6, 3, 1, 0, false},
        {"the first beyond the left edge", -1, 20, 6, 3, 1, 0, true},
        {"the last below the screen", 70, 185, 6, 12, 0, 1, true},
        {"no rows below the tops", 50, 30, 0, 3, 1, 0, true},
    };
    for (const bool heldPut : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (heldPut ? ", with a put held" : ""));
            Screen run = graphicsScreen();
            run.setPixel(0, 0, 3);
            run.setPixel(2, 1, 1);
            std::vector<std::uint8_t> image(4 + 2);
            run.copyBlock(0, 0, 3, 1, image);
            for (int x = 30; x <= 50; ++x) run.setPixel(x, 20, 3);  // a nearer wall's top edge
            run.drawLine(0, 25, 319, 25, 1);
            // The 4 by 2 image lands on columns 36 to 39, rows 22 and 23, just under the edge at
            // row 20. Columns that are cut there but read on to their bottom still pass through
            // it.
            if (heldPut) run.putBlock(36, 22, image);
            Screen calls = run;

            run.drawWallColumns(c.x, c.top, c.height, c.count, c.stepX, c.stepY, 2, 0,
                                c.readOnWhenCut);
            for (int k = 0; k < c.count; ++k) {
                const int top = c.top + k * c.stepY;
                // Even columns take the first colour given to the run and odd ones the second, 2
                // and 0 here.
                calls.drawWallColumn(c.x + k * c.stepX, top, top + c.height, k % 2 == 0 ? 2 : 0,
                                     c.readOnWhenCut);
            }
            expectSameScreen(run, calls);
        }
    }
}

TEST(ScreenRead, ChargedReadsCostWhatReadPixelCosts) {
    for (const int count : {-3, 0, 1, 7}) {
        SCOPED_TRACE(count);
        Screen charged = graphicsScreen();
        Screen read = charged;
        charged.chargePixelReads(count);
        // Counts of zero or less make no reads, so charging them must cost nothing.
        for (int i = 0; i < count; ++i) read.readPixel(0, i);
        EXPECT_EQ(charged.machineNanos(), read.machineNanos());
    }
}

}  // namespace
}  // namespace plix::test
