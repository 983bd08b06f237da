// Wall columns: the Read pixel scan down a column, its vertical Draw line and
// the Set pixel at its top, made in one pass for a column wholly on the
// screen, with the machine time and writes of the calls they stand for.
#include <cstdint>
#include <utility>

#include "machine/pacing.hpp"
#include "machine/screen.hpp"

namespace plix {
namespace {

// The game's wall heights, one for each of its levels (Beginners, Average
// and Suicidal in its level table, which the machine does not see). Every
// column the game raises has one of them, so only their bodies are worth
// straight-line code (BM_DrawWallColumn and BM_DemoFrame time them); a column
// of any other height takes the loop. The graphics tests check every height
// and cut against the calls a column stands for.
constexpr int kBeginnersWallHeight = 22;
constexpr int kAverageWallHeight = 14;
constexpr int kSuicidalWallHeight = 6;

// What a wall column costs the machine, and the writes it counts.
struct WallColumnCost {
    std::uint64_t nanos;
    int writes;
};

// The cost of a wall column of `rows` rows whose body got `bodyRows` of them
// (fewer when a colour-3 pixel cut it), as the calls it stands for: Read
// pixel for each row looked at (at normal wall speed a cut column's reads go
// on from the row above the cut to the bottom), Draw line when the body has
// a row, Set pixel for the top.
constexpr WallColumnCost wallColumnCost(int rows, int bodyRows, bool readOnWhenCut) {
    const bool cut = bodyRows < rows;
    int reads = bodyRows + (cut ? 1 : 0);
    if (cut && readOnWhenCut) reads += rows - bodyRows + 1;
    const int calls = reads + (bodyRows > 0 ? 1 : 0) + 1;
    return {static_cast<std::uint64_t>(calls) * pacing::kScreenCallNanos +
                static_cast<std::uint64_t>(reads) * pacing::kReadPixelNanos +
                static_cast<std::uint64_t>(bodyRows + 1) * pacing::kPixelWriteNanos,
            bodyRows > 0 ? 2 : 1};
}

// The body of a wall column of sizeof...(Row) rows from `first` down, in
// straight-line code: each row up to the first one of colour 3 gets `bits`.
// Scanning and setting in one pass gives what scanning the whole run first
// and then setting the rows above the cut gives, as each row is looked at
// before it is set and nothing at or below the cut is set. Each way out of
// the body knows its row, so its cost is a constant.
template <int... Row>
[[gnu::always_inline]] inline WallColumnCost raiseStraightBody(std::uint8_t* first,
                                                               std::uint8_t bits,
                                                               bool readOnWhenCut,
                                                               std::integer_sequence<int, Row...>) {
    constexpr int kRows = sizeof...(Row);
    WallColumnCost cost = wallColumnCost(kRows, kRows, readOnWhenCut);
    (void)((first[Row * kScreenWidth] != 3
                ? (first[Row * kScreenWidth] = bits, true)
                : (cost = wallColumnCost(kRows, Row, readOnWhenCut), false)) &&
           ...);
    return cost;
}

// A wall column of `rows` rows (1 or more) below `topPixel`, all on the
// screen: the top pixel, the body down to the first colour-3 pixel, and what
// the calls it stands for cost. The top pixel lies above the body, so it may
// be set first.
[[gnu::always_inline]] inline WallColumnCost raiseWallColumn(std::uint8_t* topPixel, int rows,
                                                             std::uint8_t bits,
                                                             bool readOnWhenCut) {
    *topPixel = 3;  // Set pixel in the default colour, -1, whose two bits are 3
    std::uint8_t* const first = topPixel + kScreenWidth;
    switch (rows) {
        case kBeginnersWallHeight:
            return raiseStraightBody(first, bits, readOnWhenCut,
                                     std::make_integer_sequence<int, kBeginnersWallHeight>{});
        case kAverageWallHeight:
            return raiseStraightBody(first, bits, readOnWhenCut,
                                     std::make_integer_sequence<int, kAverageWallHeight>{});
        case kSuicidalWallHeight:
            return raiseStraightBody(first, bits, readOnWhenCut,
                                     std::make_integer_sequence<int, kSuicidalWallHeight>{});
        default:
            break;
    }
    // By index: a column down to the last row has no pixel below it to point at.
    int bodyRows = 0;
    while (bodyRows < rows && first[bodyRows * kScreenWidth] != 3) {
        first[bodyRows * kScreenWidth] = bits;
        ++bodyRows;
    }
    return wallColumnCost(rows, bodyRows, readOnWhenCut);
}

}  // namespace

void Screen::drawWallColumn(int x, int top, int bottom, int colour, bool readOnWhenCut) {
    // A pending put is settled out of line too: the call to settle it would
    // make every column save and restore registers.
    if (static_cast<unsigned>(x) >= unsigned{kScreenWidth} || top < 0 || top >= bottom ||
        bottom >= kScreenHeight || pendingPut_) [[unlikely]] {
        drawWallColumnSlowly(x, top, bottom, colour, readOnWhenCut);
        return;
    }
    // The whole column is on the screen, as every wall the game raises is,
    // and no put is pending: no clamps, no calls, one pass down the column
    // for scan and body, and the machine time of the calls it stands for
    // summed in one step.
    const WallColumnCost cost = raiseWallColumn(pixelsToWrite().data() + top * kScreenWidth + x,
                                                bottom - top, colourBits(colour), readOnWhenCut);
    machineNanos_ += cost.nanos;
    writeCount_ += cost.writes;
    lastX_ = x;
    lastY_ = top;
}

void Screen::drawWallColumns(int x, int top, int height, int count, int stepX, int stepY,
                             int colour, int otherColour, bool readOnWhenCut) {
    if (count <= 0) return;
    const int lastX = x + (count - 1) * stepX;
    const int lastTop = top + (count - 1) * stepY;
    // The first and the last column on the screen put every one between on it.
    const auto onScreen = [height](int columnX, int columnTop) {
        return static_cast<unsigned>(columnX) < unsigned{kScreenWidth} && columnTop >= 0 &&
               height > 0 && columnTop + height < kScreenHeight;
    };
    if (pendingPut_ || !onScreen(x, top) || !onScreen(lastX, lastTop)) [[unlikely]] {
        for (int k = 0; k < count; ++k) {
            drawWallColumn(x + k * stepX, top + k * stepY, top + k * stepY + height,
                           k % 2 == 0 ? colour : otherColour, readOnWhenCut);
        }
        return;
    }
    const std::uint8_t bits[2] = {colourBits(colour), colourBits(otherColour)};
    std::uint8_t* topPixel = pixelsToWrite().data() + top * kScreenWidth + x;
    const int step = stepY * kScreenWidth + stepX;
    std::uint64_t nanos = 0;
    std::uint64_t writes = 0;
    for (int k = 0; k < count; ++k) {
        const WallColumnCost cost = raiseWallColumn(topPixel, height, bits[k % 2], readOnWhenCut);
        nanos += cost.nanos;
        writes += cost.writes;
        if (k + 1 < count) topPixel += step;
    }
    machineNanos_ += nanos;
    writeCount_ += writes;
    lastX_ = lastX;
    lastY_ = lastTop;
}

void Screen::drawWallColumnSlowly(int x, int top, int bottom, int colour, bool readOnWhenCut) {
    const int first = top + 1;
    if (static_cast<unsigned>(x) < unsigned{kScreenWidth} && top >= 0 && first <= bottom &&
        bottom < kScreenHeight) {
        // On the screen with a put pending: it goes in, and the usual column follows.
        settlePendingPut();
        drawWallColumn(x, top, bottom, colour, readOnWhenCut);
        return;
    }
    const int cutRow = findInColumn(x, first, bottom, 3);
    if (cutRow > bottom) {
        drawLine(x, first, x, bottom, colour);
    } else {
        if (readOnWhenCut) chargePixelReads(bottom - cutRow + 2);
        if (cutRow > first) drawLine(x, first, x, cutRow - 1, colour);
    }
    setPixel(x, top, kDefaultColour);
}

}  // namespace plix
