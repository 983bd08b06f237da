// The character set: every printable character drawn, distinct, and placed in
// its cell the way the text layer's rows rely on; the middle dot; every other
// code blank or one visible placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "machine/screen.hpp"

namespace plix {
namespace {

std::array<std::uint8_t, 8> glyphRows(int code) {
    const auto rows = glyph(static_cast<std::uint8_t>(code));
    std::array<std::uint8_t, 8> copy{};
    std::copy(rows.begin(), rows.end(), copy.begin());
    return copy;
}

std::array<std::uint8_t, 8> rowsOf(char code) {
    return glyphRows(static_cast<unsigned char>(code));
}

bool blank(const std::array<std::uint8_t, 8>& rows) {
    return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(Font, PrintableCharactersAreDrawnAndDistinct) {
    EXPECT_TRUE(blank(rowsOf(' ')));
    std::map<std::array<std::uint8_t, 8>, char> seen;
    for (char code = '!'; code <= '~'; ++code) {
        const auto rows = rowsOf(code);
        EXPECT_FALSE(blank(rows)) << code;
        const auto [at, fresh] = seen.emplace(rows, code);
        EXPECT_TRUE(fresh) << code << " looks like " << at->second;
    }
}

TEST(Font, CapitalsAndDigitsLeaveTheBottomRowFree) {
    // The blank bottom row is the gap between text rows; descenders of the
    // lower-case letters are the only ink that reaches into it.
    constexpr std::string_view kStanding = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?=()-:'";
    for (const char code : kStanding) EXPECT_EQ(rowsOf(code)[7], 0) << code;
    for (const char code : std::string_view("gjpqy")) EXPECT_NE(rowsOf(code)[7], 0) << code;
    for (const char code : std::string_view("acemnorsuvwxz")) {
        const auto rows = rowsOf(code);
        EXPECT_EQ(rows[0] | rows[7], 0) << code;  // x-height letters: no ascender or descender
    }
}

TEST(Font, CodesBeyondPrintableAsciiDrawOnePlaceholder) {
    // NUL and 255 are blank cells, as on the PC.
    EXPECT_TRUE(blank(rowsOf('\0')));
    EXPECT_TRUE(blank(glyphRows(255)));
    // Every other code the font does not draw shows one visible mark, so a
    // stray code on screen is seen and cannot pass for a character.
    const auto placeholder = glyphRows(1);
    EXPECT_FALSE(blank(placeholder));
    for (int code = 1; code < 255; ++code) {
        if ((code >= ' ' && code <= '~') || code == 250) {
            EXPECT_NE(glyphRows(code), placeholder) << static_cast<char>(code);
        } else {
            EXPECT_EQ(glyphRows(code), placeholder) << code;
        }
    }
    // It leaves the gap between text rows free.
    EXPECT_EQ(placeholder[7], 0);
}

TEST(Font, TheMiddleDotIsAFullStopRaised) {
    // Code 250, which the window's notes part their keys with.
    const auto dot = glyphRows(250);
    const auto stop = rowsOf('.');
    EXPECT_EQ(dot[3] | dot[4], stop[5] | stop[6]);
    EXPECT_EQ(dot[0] | dot[1] | dot[2] | dot[5] | dot[6] | dot[7], 0);
}

}  // namespace
}  // namespace plix
