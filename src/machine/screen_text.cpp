// The text layer of the graphics screen: 25 rows of 40 character cells drawn
// into the same pixels as the graphics, with the cursor, the line end with its
// scrolling, the print zones and the number form.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "machine/fatal.hpp"
#include "machine/pacing.hpp"
#include "machine/screen.hpp"

namespace plix {
namespace {

constexpr int kCellSize = 8;
// A line end on this row or below scrolls instead of moving down; the bottom
// row itself never scrolls.
constexpr int kLastScrollingRow = 24;
// Print zones start at columns 1, 15 and 29.
constexpr int kPrintZoneWidth = 14;
// Text is colour 3 on colour 0.
constexpr std::uint8_t kTextColour = 3;

// The eight pixels of each glyph row byte, bit 7 leftmost: colour 3 for a set
// bit, 0 for a clear one; a cell row is then one eight-byte copy.
struct CellRow {
    std::array<std::uint8_t, kCellSize> pixels;
};

constexpr std::array<CellRow, 256> makeCellRows() {
    std::array<CellRow, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < kCellSize; ++bit) {
            table[byte].pixels[bit] =
                static_cast<std::uint8_t>(((byte >> (kCellSize - 1 - bit)) & 1) * kTextColour);
        }
    }
    return table;
}

constexpr std::array<CellRow, 256> kCellRows = makeCellRows();

// Cells left on the cursor's row, the cursor's own included.
constexpr int roomLeft(int column) {
    return kTextColumns - column + 1;
}

}  // namespace

void Screen::placeCursor(int row, int column) {
    machineNanos_ += pacing::kScreenCallNanos;
    if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
        illegalFunctionCall("Place cursor");
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Screen::writeText(std::string_view text, TextEnding ending) {
    machineNanos_ += pacing::kScreenCallNanos;
    writeCharacters(text);
    switch (ending) {
        case TextEnding::None:
            break;
        case TextEnding::LineEnd:
            lineEnd();
            break;
        case TextEnding::NextPrintZone: {
            const int blanks = kPrintZoneWidth - (cursorColumn_ - 1) % kPrintZoneWidth;
            // Only a whole further zone is worth moving to; otherwise the
            // row ends, and no blanks are written.
            if (blanks + kPrintZoneWidth <= roomLeft(cursorColumn_)) {
                for (int count = 0; count < blanks; ++count) putCharacter(' ');
            } else {
                lineEnd();
            }
            break;
        }
    }
}

void Screen::writeNumber(std::int16_t number) {
    machineNanos_ += pacing::kScreenCallNanos;
    // Sign place, digits without leading zeros, one blank: at most
    // "-32768 ", whose magnitude needs the wider type.
    std::array<char, 8> form{};
    form[0] = number < 0 ? '-' : ' ';
    const auto digits = std::to_chars(form.data() + 1, form.data() + form.size() - 1,
                                      std::abs(static_cast<int>(number)));
    *digits.ptr = ' ';
    writeCharacters(std::string_view(form.data(), digits.ptr + 1 - form.data()));
}

void Screen::writeCharacters(std::string_view text) {
    // An item that would not fit on the rest of the row starts on the next
    // one, unless it already starts a row (a longer item then runs on).
    if (static_cast<std::size_t>(roomLeft(cursorColumn_)) < text.size() && cursorColumn_ != 1) {
        lineEnd();
    }
    for (const char code : text) putCharacter(code);
}

void Screen::putCharacter(char code) {
    const std::span<const std::uint8_t, 8> rows = glyph(static_cast<std::uint8_t>(code));
    std::uint8_t* cell = pixelsToWrite().data() + (cursorRow_ - 1) * kCellSize * kScreenWidth +
                         (cursorColumn_ - 1) * kCellSize;
    // The whole cell is replaced, background pixels included, whatever
    // graphics stood there.
    for (const std::uint8_t row : rows) {
        std::memcpy(cell, kCellRows[row].pixels.data(), kCellSize);
        cell += kScreenWidth;
    }
    machineNanos_ += kCellSize * kCellSize * pacing::kPixelWriteNanos;
    ++writeCount_;
    if (cursorColumn_ == kTextColumns) {
        lineEnd();
    } else {
        ++cursorColumn_;
    }
}

void Screen::lineEnd() {
    if (cursorRow_ >= kLastScrollingRow) {
        scrollTextRows();
        cursorRow_ = kLastScrollingRow;
    } else {
        ++cursorRow_;
    }
    cursorColumn_ = 1;
}

void Screen::scrollTextRows() {
    // Rows 2 to 24 move up one text row, row 1 is lost, row 24 is emptied;
    // row 25 stays as it is.
    constexpr int kRowPixels = kCellSize * kScreenWidth;
    std::uint8_t* const first = pixelsToWrite().data();
    std::uint8_t* const last = first + kLastScrollingRow * kRowPixels;
    std::copy(first + kRowPixels, last, first);
    std::fill(last - kRowPixels, last, std::uint8_t{0});
    ++writeCount_;
}

}  // namespace plix
