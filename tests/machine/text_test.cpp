// The text layer: cursor, fit check, line end and scrolling, print zones and
// the number form.
#include <gtest/gtest.h>

#include <string>

#include "machine/screen_fixture.hpp"

namespace plix::test {
namespace {

// The corner position, row 25 and column 40, is the largest legal one. It is set first so that
// each rejected call below can be seen to leave both coordinates as they were.
TEST(TextCursor, PlaceCursorChecksRowAndColumn) {
    Screen screen = graphicsScreen();
    screen.placeCursor(25, 40);
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 40);
    // In each pair just one coordinate is out of range, so a check that tested only the row or
    // only the column would fail here.
    const std::pair<int, int> illegal[] = {{26, 1}, {1, 41}, {0, 1}, {1, 0}, {256, 1}, {1, 256}};
    for (const auto& cell : illegal) {
        expectIllegalFunctionCall([&] { screen.placeCursor(cell.first, cell.second); },
                                  "Place cursor");
        EXPECT_EQ(screen.cursorRow(), 25);
        EXPECT_EQ(screen.cursorColumn(), 40);
    }
}

// One call of writeText and its outcome. The start position differs from row and column only where
// the fit check moves the text to the next row before writing.
struct WriteCase {
    const char* name;
    int row, column;
    std::string text;
    TextEnding ending;
    int startRow, startColumn;  // where the text's first character lands
    int endRow, endColumn;      // the cursor afterwards
};

TEST(TextWrite, FitCheckLineEndAndWrapping) {
    // With the cursor at column 38, "abc" takes columns 38 to 40 and the cursor wraps to the next
    // row at once; at column 39 only two cells are left, so the whole text moves down. Text longer
    // than 40 can never fit: from column 1 it is written there and runs on (40 + 5 characters,
    // cursor at column 6), from any later column it first moves to a new row. The row 24 case
    // stops at 39 characters because filling column 40 there would scroll.
    const WriteCase cases[] = {
        {"fits exactly", 2, 38, "abc", TextEnding::None, 2, 38, 3, 1},
        {"does not fit", 2, 39, "abc", TextEnding::None, 3, 1, 3, 4},
        {"no ending", 5, 10, "Hi", TextEnding::None, 5, 10, 5, 12},
        {"line end", 5, 10, "Hi", TextEnding::LineEnd, 5, 10, 6, 1},
        {"longer than a row runs on", 1, 1, std::string(45, 'x'), TextEnding::None, 1, 1, 2, 6},
        {"longer than a row moves first", 1, 2, std::string(45, 'y'), TextEnding::None, 2, 1, 3, 6},
        {"39 on row 24", 24, 1, std::string(39, 'z'), TextEnding::None, 24, 1, 24, 40},
        {"empty text with line end", 7, 30, "", TextEnding::LineEnd, 7, 30, 8, 1},
        {"empty text at column 40 fits", 7, 40, "", TextEnding::None, 7, 40, 7, 40},
    };
    for (const WriteCase& c : cases) {
        Screen screen = graphicsScreen();
        screen.placeCursor(c.row, c.column);
        screen.writeText(c.text, c.ending);
        EXPECT_EQ(screen.cursorRow(), c.endRow) << c.name;
        EXPECT_EQ(screen.cursorColumn(), c.endColumn) << c.name;
        if (!c.text.empty()) {
            // Only the part on the first row is compared: 45 characters from column 1 are cut to
            // 40. What ran on to the next row is checked through the cursor alone.
            const int onFirstRow =
                std::min<int>(static_cast<int>(c.text.size()), kTextColumns - c.startColumn + 1);
            EXPECT_EQ(rowText(screen, c.startRow, c.startColumn, onFirstRow),
                      c.text.substr(0, onFirstRow))
                << c.name;
        }
    }
}

TEST(TextWrite, TitleTextCoversItsEightCells) {
    Screen screen = graphicsScreen();
    screen.placeCursor(1, 16);
    screen.writeText("PLIX-3D ", TextEnding::LineEnd);
    // Reading the full row, 15 + 8 + 17 cells, also shows that nothing was written on either side
    // of the title.
    EXPECT_EQ(rowText(screen, 1, 1, 40), std::string(15, ' ') + "PLIX-3D " + std::string(17, ' '));
    EXPECT_EQ(screen.cursorRow(), 2);
    // The ink lies within x 120 to 183 and y 0 to 7.
    for (const auto& [x, y] : pixelsOfColour(screen, 3)) {
        EXPECT_TRUE(x >= 120 && x <= 183 && y <= 7) << x << "," << y;
    }
}

TEST(TextWrite, CellReplacesWhateverGraphicsStoodThere) {
    Screen screen = graphicsScreen();
    // The band spans y 45 to 74 while text row 9 is y 64 to 71, so colour 1 surrounds the 34
    // written cells on every side.
    screen.fillBox(2, 45, 316, 74, 1);
    screen.placeCursor(9, 4);
    screen.writeText("Wait for Demo or Play ! (1-3 A-C) ", TextEnding::None);
    // Only colours 3 and 0 remain inside the written cells, x 24 to 295 ...
    for (int y = 64; y <= 71; ++y) {
        for (int x = 24; x <= 295; ++x) {
            const int colour = screen.pixel(x, y);
            // Colour 1 here would mean that only the letter shapes were drawn and the cell
            // background was left standing.
            EXPECT_TRUE(colour == 0 || colour == 3) << x << "," << y;
        }
    }
    EXPECT_EQ(rowText(screen, 9, 4, 34), "Wait for Demo or Play ! (1-3 A-C) ");
    // ... and the band is untouched beside them.
    EXPECT_EQ(screen.pixel(23, 64), 1);
    EXPECT_EQ(screen.pixel(296, 71), 1);
    EXPECT_EQ(screen.pixel(24, 63), 1);
}

// Writes a letter at the start of each text row, so a scroll shows as letters
// moving up a row.
Screen screenWithRowLetters() {
    Screen screen = graphicsScreen();
    // A is on row 1, X on row 24 and Y on row 25. The letters are written without a line end,
    // since one on row 24 or 25 would already scroll the screen.
    for (int row = 1; row <= kTextRows; ++row) {
        screen.placeCursor(row, 1);
        screen.writeText(std::string(1, static_cast<char>('A' + row - 1)), TextEnding::None);
    }
    return screen;
}

TEST(TextScroll, LineEndOnRowsTwentyFourAndTwentyFive) {
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        bool scrolls;
    };
    const Case cases[] = {
        {"line end on row 23", 23, 5, "", false},
        {"line end on row 24", 24, 5, "", true},
        {"line end on row 25", 25, 5, "", true},
        {"character at row 25 column 40", 25, 40, "!", true},
        {"row 24 filled to column 40", 24, 2, std::string(39, '-'), true},
    };
    for (const Case& c : cases) {
        Screen screen = screenWithRowLetters();
        screen.placeCursor(c.row, c.column);
        // The empty texts scroll through their line end; the others have no ending and scroll by
        // filling column 40.
        screen.writeText(c.text, c.text.empty() ? TextEnding::LineEnd : TextEnding::None);
        EXPECT_EQ(screen.cursorColumn(), 1) << c.name;
        EXPECT_EQ(screen.cursorRow(), c.scrolls ? 24 : c.row + 1) << c.name;
        EXPECT_EQ(rowText(screen, 1, 1, 1), c.scrolls ? "B" : "A") << c.name;
        // X comes from row 24, so finding it on row 23 shows that row 24 takes part in the scroll.
        EXPECT_EQ(rowText(screen, 23, 1, 1), c.scrolls ? "X" : "W") << c.name;
        // Row 25 never moves.
        EXPECT_EQ(rowText(screen, 25, 1, 1), "Y") << c.name;
        if (c.scrolls) {
            EXPECT_EQ(rowText(screen, 24, 1, 40), std::string(40, ' ')) << c.name;
        }
    }
}

// Filling column 40 of row 25 scrolls rows 1 to 24 at once, yet "ab" stays in place beside them.
TEST(TextScroll, RowTwentyFiveKeepsWhatIsWrittenThere) {
    Screen screen = screenWithRowLetters();
    screen.placeCursor(25, 39);
    screen.writeText("ab", TextEnding::None);
    EXPECT_EQ(rowText(screen, 25, 38, 3), " ab");
    EXPECT_EQ(rowText(screen, 1, 1, 1), "B");
}

TEST(TextPrintZone, MovesToTheNextZoneOrEndsTheRow) {
    struct Case {
        int column;
        std::string text;
        int endRow, endColumn;
    };
    // A cursor left at column 14 or before by the text goes on to column 15; from 15 onwards the
    // row ends instead. "x" at column 13 leaves it at 14, so one blank still reaches the zone.
    const Case cases[] = {
        {5, "1", 21, 15}, {1, "", 21, 15},   {14, "", 21, 15}, {13, "x", 21, 15},
        {15, "", 22, 1},  {20, "ab", 22, 1}, {29, "", 22, 1},  {40, "", 22, 1},
    };
    for (const Case& c : cases) {
        Screen screen = graphicsScreen();
        screen.fillBox(0, 160, 319, 167, 2);  // row 21
        screen.placeCursor(21, c.column);
        screen.writeText(c.text, TextEnding::NextPrintZone);
        EXPECT_EQ(screen.cursorRow(), c.endRow) << "column " << c.column;
        EXPECT_EQ(screen.cursorColumn(), c.endColumn) << "column " << c.column;
        // The zone's blanks are written cells; a row end writes none.
        const int firstBlank = c.column + static_cast<int>(c.text.size());
        // One corner pixel stands for each cell, with colour 2 marking cells not written. After
        // "1" at column 5, cells 6 to 14 turn to 0 and cells 15 to 40 keep 2.
        for (int column = firstBlank; column <= kTextColumns; ++column) {
            const bool blanked = c.endRow == 21 && column < c.endColumn;
            EXPECT_EQ(screen.pixel(8 * (column - 1), 160), blanked ? 0 : 2)
                << "column " << c.column << ", cell " << column;
        }
    }
}

TEST(TextPrintZone, OptionLineLayout) {
    Screen screen = graphicsScreen();
    screen.placeCursor(21, 5);
    screen.writeText("1", TextEnding::NextPrintZone);
    // This text starts at column 15, where the zone move left the cursor, and its 21 characters
    // put the A in column 35.
    screen.writeText(std::string(" Beginners") + "       " + "   A", TextEnding::LineEnd);
    EXPECT_EQ(rowText(screen, 21, 1, 40), "    1          Beginners          A     ");
    EXPECT_EQ(screen.cursorRow(), 22);
}

TEST(TextNumber, SignPlaceDigitsAndOneBlank) {
    struct Case {
        std::int16_t number;
        std::string form;
    };
    // The first cell holds a minus or a blank, so 42 and -10 both take four cells. The two
    // extremes of the 16-bit range are included because -32768 has no positive counterpart in that
    // type.
    const Case cases[] = {{0, " 0 "},          {7, " 7 "},         {-5, "-5 "},  {42, " 42 "},
                          {-32768, "-32768 "}, {32767, " 32767 "}, {-10, "-10 "}};
    for (const Case& c : cases) {
        Screen screen = graphicsScreen();
        screen.placeCursor(3, 10);
        screen.writeNumber(c.number);
        EXPECT_EQ(rowText(screen, 3, 10, static_cast<int>(c.form.size())), c.form) << c.number;
        EXPECT_EQ(screen.cursorRow(), 3) << c.number;
        EXPECT_EQ(screen.cursorColumn(), 10 + static_cast<int>(c.form.size())) << c.number;
    }
}

TEST(TextNumber, FitCheckCountsTheTrailingBlank) {
    Screen screen = graphicsScreen();
    screen.placeCursor(4, 38);
    screen.writeNumber(7);  // " 7 " takes the last three cells
    EXPECT_EQ(rowText(screen, 4, 38, 3), " 7 ");
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 1);

    screen.placeCursor(6, 38);
    // Without the trailing blank " 42" would fit in columns 38 to 40; counting it makes four
    // cells, and the number moves to row 7 whole.
    screen.writeNumber(42);  // " 42 " does not fit in three
    EXPECT_EQ(rowText(screen, 7, 1, 4), " 42 ");
    EXPECT_EQ(rowText(screen, 6, 38, 3), "   ");
}

}  // namespace
}  // namespace plix::test
