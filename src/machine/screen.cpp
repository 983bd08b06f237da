// The graphics screen's modes and colours, its lines and boxes, and single
// pixels. Text output is in screen_text.cpp, block images in screen_block.cpp,
// wall columns in screen_wall.cpp.
//
// Machine time: every call costs pacing::kScreenCallNanos. Each pixel that a
// line, box, set pixel, character cell or put block writes costs
// pacing::kPixelWriteNanos on top; a box's corners count twice, as its edges
// are drawn one by one. Read pixel adds pacing::kReadPixelNanos. Clearing,
// scrolling, mode switches and copy block cost the call alone: they go through
// the video services a byte of four pixels at a time, and the per-pixel cost
// models the drawing statements' pixel loop, which they do not run.
#include "machine/screen.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "machine/fatal.hpp"
#include "machine/pacing.hpp"

namespace plix {
namespace {

// The sixteen colours of the CGA-class adapter, by colour number.
constexpr std::array<Rgb, 16> kAdapterColours{{
    {0, 0, 0},        // black
    {0, 0, 170},      // blue
    {0, 170, 0},      // green
    {0, 170, 170},    // cyan
    {170, 0, 0},      // red
    {170, 0, 170},    // magenta
    {170, 85, 0},     // brown
    {170, 170, 170},  // light grey, the "white" of the normal palette
    {85, 85, 85},     // dark grey
    {85, 85, 255},    // light blue
    {85, 255, 85},    // light green
    {85, 255, 255},   // light cyan
    {255, 85, 85},    // light red
    {255, 85, 255},   // light magenta
    {255, 255, 85},   // yellow
    {255, 255, 255},  // white
}};

// Background colours from 8 up select the bright version of the palette.
constexpr int kFirstBrightBackground = 8;
// The largest value Set colours takes for either argument.
constexpr int kLargestColourArgument = 255;

constexpr int clampX(int x) {
    return std::clamp(x, 0, kScreenWidth - 1);
}
constexpr int clampY(int y) {
    return std::clamp(y, 0, kScreenHeight - 1);
}

constexpr bool onScreen(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight);
}

// Sets the vertical run x, top..bottom (top <= bottom, all on the screen)
// and returns its pixel count.
inline int plotColumn(std::uint8_t* pixels, int x, int top, int bottom, std::uint8_t colour) {
    // The pointer steps only between pixels, never past the last one.
    std::uint8_t* at = pixels + top * kScreenWidth + x;
    for (int left = bottom - top; left > 0; --left, at += kScreenWidth) *at = colour;
    *at = colour;
    return bottom - top + 1;
}

}  // namespace

Screen::Screen() = default;

void Screen::selectGraphicsMode(int mode) {
    machineNanos_ += pacing::kScreenCallNanos;
    if (mode != 1) illegalFunctionCall("Select graphics mode");
    // Selecting the mode already in force changes nothing; a restart relies
    // on this and clears the screen on its own.
    if (graphicsMode_) return;
    blankPixels();
    graphicsMode_ = true;
    cursorRow_ = 1;
    cursorColumn_ = 1;
    lastX_ = kScreenWidth / 2;
    lastY_ = kScreenHeight / 2;
    ++writeCount_;
}

void Screen::setColours(int background, int palette) {
    machineNanos_ += pacing::kScreenCallNanos;
    if (background < 0 || background > kLargestColourArgument || palette < 0 ||
        palette > kLargestColourArgument) {
        illegalFunctionCall("Set colours");
    }
    if (background == background_ && palette == palette_) return;
    background_ = background;
    palette_ = palette;
    // The pixels keep their colour numbers, but what they show has changed,
    // so a backend must present the screen again.
    ++writeCount_;
}

std::array<Rgb, 4> Screen::shownColours() const {
    // Odd palettes show cyan, magenta and light grey; even ones green, red
    // and brown; the bright versions lie eight colour numbers higher.
    const int first = (palette_ % 2 == 1 ? 3 : 2) +
                      (background_ >= kFirstBrightBackground ? kFirstBrightBackground : 0);
    return {kAdapterColours[background_ % 16], kAdapterColours[first], kAdapterColours[first + 2],
            kAdapterColours[first + 4]};
}

void Screen::clear() {
    machineNanos_ += pacing::kScreenCallNanos;
    blankPixels();
    cursorRow_ = 1;
    cursorColumn_ = 1;
    lastX_ = kScreenWidth / 2;
    lastY_ = kScreenHeight / 2;
    ++writeCount_;
}

void Screen::enterTextMode() {
    machineNanos_ += pacing::kScreenCallNanos;
    blankPixels();
    graphicsMode_ = false;
    cursorRow_ = 1;
    cursorColumn_ = 1;
    ++writeCount_;
}

void Screen::blankPixels() {
    pendingPut_ = false;
    if (!blank_) {
        const auto pixels = pixelsToWrite();
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
    blank_ = true;
}

void Screen::plotLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    std::uint8_t* const pixels = pixelsToWrite().data();
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx == 0) {
        // A vertical line (or a single point) sets the same pixels in either
        // direction.
        const int count = plotColumn(pixels, x1, std::min(y1, y2), std::max(y1, y2), colour);
        machineNanos_ += static_cast<std::uint64_t>(count) * pacing::kPixelWriteNanos;
        return;
    }
    if (dy == 0) {
        std::fill_n(pixels + y1 * kScreenWidth + std::min(x1, x2), dx + 1, colour);
        machineNanos_ += static_cast<std::uint64_t>(dx + 1) * pacing::kPixelWriteNanos;
        return;
    }
    // The error term starts at half the major distance, rounded down, and a
    // minor step is taken once it reaches the major distance. Where it ties,
    // the line from A to B and the one from B to A differ by a pixel; callers
    // that read pixels back draw in a fixed order and rely on exactly this.
    const int xStep = x2 < x1 ? -1 : 1;
    const int yStep = y2 < y1 ? -kScreenWidth : kScreenWidth;
    if (dx == dy) {
        // A diagonal (the arena floor's lines): the error term reaches the
        // major distance at every step, so every step is a step in both.
        // Four pixels a round; an index, as it ends one step past the last.
        const int step = xStep + yStep;
        int at = y1 * kScreenWidth + x1;
        int left = dx + 1;
        for (; left >= 4; left -= 4, at += 4 * step) {
            pixels[at] = colour;
            pixels[at + step] = colour;
            pixels[at + 2 * step] = colour;
            pixels[at + 3 * step] = colour;
        }
        for (; left > 0; --left, at += step) pixels[at] = colour;
        machineNanos_ += static_cast<std::uint64_t>(dx + 1) * pacing::kPixelWriteNanos;
        return;
    }
    const bool yMajor = dy >= dx;
    const int major = yMajor ? dy : dx;
    const int minor = yMajor ? dx : dy;
    const int majorStep = yMajor ? yStep : xStep;
    const int minorStep = yMajor ? xStep : yStep;
    // An index rather than a pointer: after the last pixel it steps once more
    // and may point past the pixel memory, where a pointer may not go.
    int at = y1 * kScreenWidth + x1;
    int error = major / 2;
    for (int count = major + 1; count > 0; --count) {
        pixels[at] = colour;
        error += minor;
        if (error >= major) {
            error -= major;
            at += minorStep;
        }
        at += majorStep;
    }
    machineNanos_ += static_cast<std::uint64_t>(major + 1) * pacing::kPixelWriteNanos;
}

// Inlined into its caller: a short line's pixels cost little more than the call.
[[gnu::always_inline]] inline void Screen::drawVertical(int x, int y1, int y2, int colour) {
    machineNanos_ += pacing::kScreenCallNanos;
    // Lines whose ends clamp to one column (vertical lines reaching beyond
    // the screen, lines wholly beside it), drawn without the general
    // procedure's set-up.
    const int fromY = clampY(y1);
    const int toY = clampY(y2);
    const int count = plotColumn(pixelsToWrite().data(), clampX(x), std::min(fromY, toY),
                                 std::max(fromY, toY), colourBits(colour));
    machineNanos_ += static_cast<std::uint64_t>(count) * pacing::kPixelWriteNanos;
    lastX_ = x;
    lastY_ = y2;
    ++writeCount_;
}

void Screen::drawClampedLine(int x1, int y1, int x2, int y2, int colour) {
    // Each endpoint is clamped on its own, so a line that leaves the screen
    // changes its slope instead of being cut off.
    const int fromX = clampX(x1);
    const int toX = clampX(x2);
    if (fromX == toX) {
        drawVertical(x1, y1, y2, colour);
        // The last point is the one given, x as well.
        lastX_ = x2;
        return;
    }
    machineNanos_ += pacing::kScreenCallNanos;
    plotLine(fromX, clampY(y1), toX, clampY(y2), colourBits(colour));
    lastX_ = x2;
    lastY_ = y2;
    ++writeCount_;
}

void Screen::drawLines(int x1, int y1, int x2, int y2, int count, int stepX, int stepY,
                       std::span<const int> colours) {
    if (colours.empty()) throw std::invalid_argument("Draw lines needs at least one colour");
    if (count <= 0) return;
    const int lastLine = count - 1;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // How far x moves for each row down a line: 0 for a vertical line, 1 or
    // -1 for a slope-one line; a line of any other slope is drawn call by call.
    const bool vertical = dx == 0;
    const bool slopeOne = dy != 0 && (dx == dy || dx == -dy);
    const int slope = vertical ? 0 : (dx == dy ? 1 : -1);
    // Line k meets a row at x = (x of line 0 there) + k runStep. With runStep
    // 1 or -1 the lines' pixels in a row lie side by side and no two lines
    // share a pixel, so the order in which they are set cannot show.
    const int runStep = stepX - slope * stepY;
    const auto lastX1 = std::int64_t{x1} + std::int64_t{lastLine} * stepX;
    const auto lastY1 = std::int64_t{y1} + std::int64_t{lastLine} * stepY;
    const auto lastX2 = std::int64_t{x2} + std::int64_t{lastLine} * stepX;
    const auto lastY2 = std::int64_t{y2} + std::int64_t{lastLine} * stepY;
    const auto onTheScreen = [](std::int64_t x, std::int64_t y) {
        return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    };
    // With every line's ends on the screen no end is clamped, and the line
    // procedure sets exactly the run from end to end.
    if (!(vertical || slopeOne) || (runStep != 1 && runStep != -1) || stepY < -1 || stepY > 1 ||
        !onTheScreen(x1, y1) || !onTheScreen(x2, y2) || !onTheScreen(lastX1, lastY1) ||
        !onTheScreen(lastX2, lastY2)) {
        for (int k = 0; k < count; ++k) {
            drawLine(x1 + k * stepX, y1 + k * stepY, x2 + k * stepX, y2 + k * stepY,
                     colours[static_cast<std::size_t>(k) % colours.size()]);
        }
        return;
    }
    std::uint8_t* const pixels = pixelsToWrite().data();
    // The colours of one row's run from left to right, line 0 first when the
    // lines step right, last when they step left. The lines' first ends are
    // on the screen and step along x, or along y when stepX is 0, so there
    // are at most 320 of them.
    std::array<std::uint8_t, kScreenWidth> runColours;
    for (int k = 0; k < count; ++k) {
        runColours[static_cast<std::size_t>(runStep > 0 ? k : lastLine - k)] =
            colourBits(colours[static_cast<std::size_t>(k) % colours.size()]);
    }
    const int lineTop = std::min(y1, y2);
    const int lineBottom = std::max(y1, y2);
    const int firstRow = lineTop + std::min(0, lastLine * stepY);
    const int lastRow = lineBottom + std::max(0, lastLine * stepY);
    for (int y = firstRow; y <= lastRow; ++y) {
        // The lines whose rows include y: lineTop + k stepY <= y <= lineBottom + k stepY.
        int fromLine = 0;
        int toLine = lastLine;
        if (stepY > 0) {
            fromLine = std::max(0, y - lineBottom);
            toLine = std::min(lastLine, y - lineTop);
        } else if (stepY < 0) {
            fromLine = std::max(0, lineTop - y);
            toLine = std::min(lastLine, lineBottom - y);
        }
        const int lineZeroX = x1 + slope * (y - y1);
        const int left = runStep > 0 ? lineZeroX + fromLine : lineZeroX - toLine;
        const int firstColour = runStep > 0 ? fromLine : lastLine - toLine;
        std::memcpy(pixels + y * kScreenWidth + left, runColours.data() + firstColour,
                    static_cast<std::size_t>(toLine - fromLine + 1));
    }
    const int linePixels = lineBottom - lineTop + 1;
    machineNanos_ += static_cast<std::uint64_t>(count) *
                     (pacing::kScreenCallNanos +
                      static_cast<std::uint64_t>(linePixels) * pacing::kPixelWriteNanos);
    writeCount_ += static_cast<std::uint64_t>(count);
    lastX_ = static_cast<int>(lastX2);
    lastY_ = static_cast<int>(lastY2);
}

void Screen::continueLine(int x2, int y2, int colour) {
    machineNanos_ += pacing::kScreenCallNanos;
    plotLine(clampX(lastX_), clampY(lastY_), clampX(x2), clampY(y2), colourBits(colour));
    lastX_ = x2;
    lastY_ = y2;
    ++writeCount_;
}

void Screen::drawBox(int x1, int y1, int x2, int y2, int colour) {
    machineNanos_ += pacing::kScreenCallNanos;
    const int left = clampX(x1);
    const int top = clampY(y1);
    const int right = clampX(x2);
    const int bottom = clampY(y2);
    const std::uint8_t bits = colourBits(colour);
    // The four edges in this order, each corner drawn twice.
    plotLine(left, top, right, top, bits);
    plotLine(right, top, right, bottom, bits);
    plotLine(right, bottom, left, bottom, bits);
    plotLine(left, bottom, left, top, bits);
    lastX_ = x2;
    lastY_ = y2;
    ++writeCount_;
}

void Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
    machineNanos_ += pacing::kScreenCallNanos;
    const int left = std::min(clampX(x1), clampX(x2));
    const int right = std::max(clampX(x1), clampX(x2));
    const int top = std::min(clampY(y1), clampY(y2));
    const int bottom = std::max(clampY(y1), clampY(y2));
    const int width = right - left + 1;
    const std::uint8_t bits = colourBits(colour);
    std::uint8_t* const pixels = pixelsToWrite().data();
    for (int y = top; y <= bottom; ++y) std::fill_n(pixels + y * kScreenWidth + left, width, bits);
    machineNanos_ +=
        static_cast<std::uint64_t>(width) * (bottom - top + 1) * pacing::kPixelWriteNanos;
    lastX_ = x2;
    lastY_ = y2;
    ++writeCount_;
}

void Screen::setPixel(int x, int y, int colour) {
    machineNanos_ += pacing::kScreenCallNanos;
    // The last point keeps the position as given, so a following Continue
    // line starts from it (clamped for drawing) even when it is off the screen.
    lastX_ = x;
    lastY_ = y;
    if (!onScreen(x, y)) return;
    pixelsToWrite()[y * kScreenWidth + x] = colourBits(colour);
    machineNanos_ += pacing::kPixelWriteNanos;
    ++writeCount_;
}

}  // namespace plix
