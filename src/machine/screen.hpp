// The graphics screen: 320 x 200 pixels of colour numbers 0..3, a 40 x 25 text
// layer over the same pixels, lines, boxes, single pixels and block images.
//
// Every operation completes before it returns and is exact to the pixel: the
// game reads its own pixels back to hide far walls, so nothing here may round
// differently. A call outside its precondition throws FatalError.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/pacing.hpp"
#include "machine/same_bytes.hpp"

namespace plix {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;
inline constexpr int kDefaultColour = -1;  // drawing colour -1 means colour 3

// What follows a written text.
enum class TextEnding { None, LineEnd, NextPrintZone };

// How Put block combines the block's pixels with the screen's.
enum class PutAction { Xor, Set, InvertedSet, Or, And };

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Screen {
  public:
    Screen();

    // Mode 1 is the four-colour graphics screen; any other mode is illegal.
    void selectGraphicsMode(int mode);
    // Background colour (0..15, 8+ = bright palette) and palette (odd/even).
    void setColours(int background, int palette);
    void clear();
    void placeCursor(int row, int column);
    void writeText(std::string_view text, TextEnding ending);
    void writeNumber(std::int16_t number);
    // Inline for a vertical line wholly on the screen: hundreds of short ones
    // make a round's walls, and the call would cost as much as their pixels.
    void drawLine(int x1, int y1, int x2, int y2, int colour) {
        if (x1 == x2 && static_cast<unsigned>(x1) < unsigned{kScreenWidth} &&
            static_cast<unsigned>(y1) < unsigned{kScreenHeight} &&
            static_cast<unsigned>(y2) < unsigned{kScreenHeight}) [[likely]] {
            // What the general procedure does for it: no endpoint clamps, the
            // same pixels from either end, one call and its pixels charged.
            // Pixel memory comes first, before the values a settling call
            // would have to save.
            std::uint8_t* const pixels = pixelsToWrite().data();
            const int top = y1 < y2 ? y1 : y2;
            const int rows = (y1 < y2 ? y2 : y1) - top;
            const std::uint8_t bits = colourBits(colour);
            std::uint8_t* at = pixels + top * kScreenWidth + x1;
            for (int left = rows; left > 0; --left, at += kScreenWidth) *at = bits;
            *at = bits;
            machineNanos_ += pacing::kScreenCallNanos +
                             static_cast<std::uint64_t>(rows + 1) * pacing::kPixelWriteNanos;
            lastX_ = x2;
            lastY_ = y2;
            ++writeCount_;
            return;
        }
        drawClampedLine(x1, y1, x2, y2, colour);
    }
    void continueLine(int x2, int y2, int colour);
    // Draw line from (x1 + k stepX, y1 + k stepY) to (x2 + k stepX, y2 + k stepY)
    // in colour colours[k % colours.size()], for k = 0 to count - 1 in turn:
    // the same pixels, machine time, write count and last point as those
    // calls one by one. A run of vertical or slope-one lines on the screen
    // whose pixels in each row lie side by side is drawn a row at a time.
    // `colours` must not be empty; the coordinates must fit in an int.
    void drawLines(int x1, int y1, int x2, int y2, int count, int stepX, int stepY,
                   std::span<const int> colours);
    void drawBox(int x1, int y1, int x2, int y2, int colour);
    void fillBox(int x1, int y1, int x2, int y2, int colour);
    void setPixel(int x, int y, int colour);
    // Inline: the wall drawing reads hundreds of single pixels a frame, and a
    // call costs more than the read itself.
    int readPixel(int x, int y) {
        // Settled before anything else, so that a loop of reads tests for a
        // pending put once and keeps its running cost in a register.
        const auto pixels = pixelsToRead();
        machineNanos_ += pacing::kScreenCallNanos + pacing::kReadPixelNanos;
        if (static_cast<unsigned>(x) >= unsigned{kScreenWidth} ||
            static_cast<unsigned>(y) >= unsigned{kScreenHeight}) {
            return -1;
        }
        return pixels[y * kScreenWidth + x];
    }
    // Read pixel down column x from row `from` to row `to`, stopping at the
    // first pixel of colour `colour` (0..3): returns its row, or the row after
    // `to` when none has it. Costs the machine what those Read pixel calls
    // cost, one for each pixel looked at, the found one included.
    int findInColumn(int x, int from, int to, int colour) {
        if (from > to) return from;
        int y = to + 1;  // off the screen every read gives -1
        if (static_cast<unsigned>(x) < unsigned{kScreenWidth}) {
            const std::uint8_t* const pixels = pixelsToRead().data();
            // Rows above the screen read -1 too; the scan proper runs over
            // the rows on it, by index, and stops at the first match.
            const int start = from < 0 ? 0 : from;
            const int last = to < kScreenHeight ? to : kScreenHeight - 1;
            if (start <= last) {
                int at = start * kScreenWidth + x;
                const int stop = (last + 1) * kScreenWidth + x;
                while (at != stop && pixels[at] != colour) at += kScreenWidth;
                if (at != stop) y = (at - x) / kScreenWidth;
            }
        }
        const int reads = y - from + (y <= to ? 1 : 0);
        chargePixelReads(reads);
        return y;
    }
    // A wall column as Read pixel, Draw line and Set pixel make it, in one
    // call: from row top + 1 down to row bottom the pixels up to the first
    // one of colour 3 get `colour` (a vertical Draw line), then Set pixel
    // (x, top) to colour 3. Where the scan finds colour 3, `readOnWhenCut`
    // charges the reads of rows from the one above it to the bottom as well.
    void drawWallColumn(int x, int top, int bottom, int colour, bool readOnWhenCut);
    // Draw wall column at (x + k stepX, top + k stepY) down to height rows
    // below its top, for k = 0 to count - 1 in turn, in `colour` and
    // `otherColour` by turns: the same as those calls one by one.
    void drawWallColumns(int x, int top, int height, int count, int stepX, int stepY, int colour,
                         int otherColour, bool readOnWhenCut);
    // The machine time of `count` Read pixel calls whose results are never
    // used: they stand only for the time they take.
    void chargePixelReads(int count) {
        if (count > 0) {
            machineNanos_ += static_cast<std::uint64_t>(count) *
                             (pacing::kScreenCallNanos + pacing::kReadPixelNanos);
        }
    }
    // The block image goes into `buffer`, whose size is the buffer size.
    void copyBlock(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
    void putBlock(int x, int y, std::span<const std::uint8_t> buffer,
                  PutAction action = PutAction::Xor);
    // Two exclusive-or Put blocks of one image, at (fromX, fromY) and then at
    // (toX, toY): the pixels, errors, machine time, write count and last
    // point of the two calls in that order. An image moving on from where it
    // is held waiting costs no pixel work and no copy.
    // Inline: the attract countdown moves its title this way thousands of
    // times, and a call costs as much as the move.
    void moveXorBlock(int fromX, int fromY, int toX, int toY,
                      std::span<const std::uint8_t> buffer) {
        // The image held at (fromX, fromY), byte for byte: the first put
        // would drop it (its checks passed when it was held, with the same
        // header), and the second, its far corner on the screen, would hold
        // the same bytes at (toX, toY). So the held place moves and the held
        // bytes stay.
        if (pendingPut_ && fromX == pendingX_ && fromY == pendingY_ &&
            static_cast<unsigned>(toX + pendingWidth_ - 1) < unsigned{kScreenWidth} &&
            static_cast<unsigned>(toY + pendingHeight_ - 1) < unsigned{kScreenHeight} &&
            buffer.size() >= pendingBytes_ &&
            sameBytes(buffer.data(), pendingImage_.data(), pendingBytes_)) [[likely]] {
            const std::uint64_t toNanos = putWriteNanos(toX, toY, pendingWidth_, pendingHeight_);
            machineNanos_ += 2 * pacing::kScreenCallNanos + pendingWriteNanos_ + toNanos;
            pendingWriteNanos_ = toNanos;
            writeCount_ += 2;
            lastX_ = toX;
            lastY_ = toY;
            pendingX_ = toX;
            pendingY_ = toY;
            return;
        }
        putXorBlockTwice(fromX, fromY, toX, toY, buffer);
    }

    // The cleared text mode the program starts in and returns to at its end.
    void enterTextMode();
    bool inGraphicsMode() const { return graphicsMode_; }

    // Pixel memory, one byte per pixel, row by row from the top left.
    std::span<const std::uint8_t, kScreenWidth * kScreenHeight> pixels() const {
        return pixelsToRead();
    }
    std::uint8_t pixel(int x, int y) const { return pixelsToRead()[y * kScreenWidth + x]; }
    // The colours shown for colour numbers 0..3 under the current palette.
    std::array<Rgb, 4> shownColours() const;

    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int lastPointX() const { return lastX_; }
    int lastPointY() const { return lastY_; }

    // Machine time the calls so far have cost (see pacing.hpp), in nanoseconds.
    std::uint64_t machineNanos() const { return machineNanos_; }
    // Counts every write that changes pixel memory, so a backend can skip
    // presenting an unchanged screen.
    std::uint64_t writeCount() const { return writeCount_; }

  private:
    // A drawing colour as the two bits pixel memory holds. The default colour
    // -1 has both bits set and so becomes 3; the game passes nothing but -1
    // and 0 to 3, and any other value keeps only its low two bits rather than
    // spilling into neighbouring pixels' meaning.
    static constexpr std::uint8_t colourBits(int colour) {
        return static_cast<std::uint8_t>(colour & 3);
    }
    // Draw line from (x, y1) to (x, y2), with the endpoints as given.
    void drawVertical(int x, int y1, int y2, int colour);
    // Draw line with its endpoints clamped to the screen, each on its own.
    void drawClampedLine(int x1, int y1, int x2, int y2, int colour);
    // A wall column with a put pending, reaching beyond the screen or with
    // no rows below its top; out of line, so that the usual column makes no
    // call and saves no registers.
    [[gnu::noinline]] void drawWallColumnSlowly(int x, int top, int bottom, int colour,
                                                bool readOnWhenCut);
    // One line of the line procedure between endpoints already on the screen.
    void plotLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
    // The text layer's character, line end and print-zone steps.
    void writeCharacters(std::string_view text);
    void putCharacter(char code);
    void lineEnd();
    void scrollTextRows();

    // An exclusive-or put may wait in `pendingImage_` until pixel memory is
    // next read or written: the wait cannot be seen, since pixel memory is
    // reached only through the two accessors below, which settle it first,
    // and a second exclusive-or put of the same image at the same place
    // undoes it exactly, so the two are dropped.
    //
    // Pixel memory to read: a pending put goes in first.
    std::span<const std::uint8_t, kScreenWidth * kScreenHeight> pixelsToRead() const {
        settlePendingPut();
        return pixels_;
    }
    // Pixel memory to write: a pending put goes in first, and the screen is
    // no longer known to be blank.
    std::span<std::uint8_t, kScreenWidth * kScreenHeight> pixelsToWrite() {
        settlePendingPut();
        blank_ = false;
        return pixels_;
    }
    // The pending put goes in, if there is one.
    void settlePendingPut() const {
        if (pendingPut_) [[unlikely]]
            applyPendingPut();
    }
    void applyPendingPut() const;
    // Put block at once: an action other than exclusive-or, or an image
    // too large to be held.
    [[gnu::noinline]] void putNow(int x, int y, const std::uint8_t* image, PutAction action);
    // The pixel writes a put of a width x height image at (x, y) is charged:
    // those of its part on the screen (its far corner is on it).
    static constexpr std::uint64_t putWriteNanos(int x, int y, int width, int height) {
        const int firstColumn = x < 0 ? -x : 0;
        const int firstRow = y < 0 ? -y : 0;
        return static_cast<std::uint64_t>(height - firstRow) * (width - firstColumn) *
               pacing::kPixelWriteNanos;
    }
    // moveXorBlock as the two plain calls, for every case its shortcut does not cover.
    [[gnu::noinline]] void putXorBlockTwice(int fromX, int fromY, int toX, int toY,
                                            std::span<const std::uint8_t> buffer);
    // Every pixel to colour 0; a pending put is dropped, as the fill would
    // cover it, and a screen known to be blank is left as it is.
    void blankPixels();

    // Mutable only so that a read through a const screen can apply the
    // pending put first; what a reader sees is always the settled memory.
    // Only the accessors above and the pending put's own settling use it.
    mutable std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
    mutable bool pendingPut_ = false;
    // True while pixel memory is known to hold colour 0 everywhere.
    mutable bool blank_ = true;
    int pendingX_ = 0;
    int pendingY_ = 0;
    // The pending image's width and height in pixels, as its header gives
    // them, and the pixel writes its put was charged.
    int pendingWidth_ = 0;
    int pendingHeight_ = 0;
    std::uint64_t pendingWriteNanos_ = 0;
    // The pending image as it was given, header and rows, in its first
    // `pendingBytes_` bytes; room for an image of the whole screen.
    static constexpr std::size_t kLargestImageBytes =
        4 + std::size_t{kScreenHeight} * (kScreenWidth / 4);
    std::array<std::uint8_t, kLargestImageBytes> pendingImage_;
    std::size_t pendingBytes_ = 0;
    bool graphicsMode_ = false;
    int background_ = 0;
    int palette_ = 1;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int lastX_ = 160;
    int lastY_ = 100;
    std::uint64_t machineNanos_ = 0;
    std::uint64_t writeCount_ = 0;
};

// The 8 x 8 glyph of code-page-437 character `code`: row 0 first, bit 7 leftmost.
std::span<const std::uint8_t, 8> glyph(std::uint8_t code);

}  // namespace plix
