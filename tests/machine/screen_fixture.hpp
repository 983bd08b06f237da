// Shared helpers of the screen tests: a screen already in graphics mode, and
// checks on pixels, cells and fatal stops.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/screen.hpp"

namespace plix::test {

using Point = std::pair<int, int>;

// A screen as start-up leaves it: graphics mode, palette 1, cleared.
inline Screen graphicsScreen() {
    Screen screen;
    screen.selectGraphicsMode(1);
    screen.setColours(0, 1);
    screen.clear();
    return screen;
}

// Every pixel of colour `colour`, row by row from the top left.
inline std::vector<Point> pixelsOfColour(const Screen& screen, int colour) {
    std::vector<Point> found;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (screen.pixel(x, y) == colour) found.emplace_back(x, y);
        }
    }
    return found;
}

// Whether text cell (row, column) shows exactly `code`'s glyph, colour 3 on 0.
inline bool cellShows(const Screen& screen, int row, int column, char code) {
    const auto rows = glyph(static_cast<std::uint8_t>(code));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int expected = (rows[y] >> (7 - x) & 1) != 0 ? 3 : 0;
            if (screen.pixel(8 * (column - 1) + x, 8 * (row - 1) + y) != expected) return false;
        }
    }
    return true;
}

// The text a row shows from `column` on, for `length` cells; '?' marks a cell
// that shows no printable character.
inline std::string rowText(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (int at = column; at < column + length; ++at) {
        char shown = '?';
        for (char code = ' '; code <= '~'; ++code) {
            if (cellShows(screen, row, at, code)) {
                shown = code;
                break;
            }
        }
        text += shown;
    }
    return text;
}

// Runs `call` and expects the fatal stop "Illegal function call" at `location`.
template <typename Call>
void expectIllegalFunctionCall(Call&& call, const std::string& location) {
    try {
        call();
        ADD_FAILURE() << "no fatal stop from " << location;
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, kIllegalFunctionCall);
        EXPECT_EQ(error.location, location);
    }
}

}  // namespace plix::test
