/*
 * Stretches the game's four-colour screen to a picture of another size, mixing neighbouring pixels
 * where an output pixel straddles two, and fills the rest of the target with black. The work is
 * split by axis: precomputed taps say which source pixel each output column and row starts in and
 * how much of the next it covers, rows are first expanded sideways into two buffers, and these are
 * then mixed downwards. A separate routine halves the brightness of given bands in a finished
 * picture.
 */
#include "hosts/desktop/screen_scaler.hpp"

#include <algorithm>
#include <cstring>

#include "machine/screen.hpp"

namespace plix::desktop {

namespace {

// `a` and `b` mixed, `share` / 256 of `b`, each 8-bit channel apart.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int share) {
    const auto own = static_cast<std::uint32_t>(256 - share);
    const auto other = static_cast<std::uint32_t>(share);
    // Two channels are worked on at once, 16 bits apart. The shares add up to 256, so a channel
    // reaches at most 255 * 256 = 65280 and cannot carry into its neighbour. Mixing 0 and 200 with
    // share 64 gives 50.
    const std::uint32_t redBlue =
        (((a & 0x00FF00FFu) * own + (b & 0x00FF00FFu) * other) >> 8) & 0x00FF00FFu;
    // Alpha and green are moved down before multiplying, so their products land back in the right
    // bytes without a final shift.
    const std::uint32_t alphaGreen =
        (((a >> 8) & 0x00FF00FFu) * own + ((b >> 8) & 0x00FF00FFu) * other) & 0xFF00FF00u;
    return redBlue | alphaGreen;
}

}  // namespace

void darkenBands(std::span<const ViewRect> bands, std::uint32_t alphaMask, std::uint32_t* target,
                 Size size, int pitch) {
    // Clears the bit that each channel's shift pushes into the one below. With alpha in the top
    // byte, 0xFF804020 becomes 0xFF402010, its alpha unchanged.
    const std::uint32_t halves = 0x7F7F7F7Fu & ~alphaMask;
    for (const ViewRect& band : bands) {
        const int left = std::max(band.x, 0);
        const int right = std::min(band.x + band.width, size.width);
        const int top = std::max(band.y, 0);
        const int bottom = std::min(band.y + band.height, size.height);
        for (int y = top; y < bottom; ++y) {
            // The pitch counts pixels, not bytes, as it is added to a 32-bit pointer.
            std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = left; x < right; ++x) {
                row[x] = ((row[x] >> 1) & halves) | (row[x] & alphaMask);
            }
        }
    }
}

std::vector<ScreenScaler::Tap> ScreenScaler::tapsFor(int sourceCount, int outputCount) {
    // Output pixel d covers [d, d + 1) * sourceCount / outputCount of the
    // source, counted here in units of 1 / outputCount.
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputCount, 0)));
    for (int d = 0; d < outputCount; ++d) {
        // From 320 to 480 pixels, output pixel 1 covers 320 to 640. Source pixel 0 ends at 480, so
        // the next one's share is 160 * 256 / 320 = 128, a half. Output pixel 2 covers 640 to 960,
        // all within source pixel 1, and its share stays 0.
        const long long start = static_cast<long long>(d) * sourceCount;
        const long long end = start + sourceCount;
        Tap tap;
        tap.source = static_cast<int>(start / outputCount);
        const long long edge = static_cast<long long>(tap.source + 1) * outputCount;
        // A share is set only where a next source pixel exists, so readers may use source + 1
        // whenever nextShare is not 0.
        if (end > edge && tap.source + 1 < sourceCount) {
            tap.nextShare = static_cast<int>((end - edge) * 256 / sourceCount);
        }
        taps[static_cast<std::size_t>(d)] = tap;
    }
    return taps;
}

void ScreenScaler::expandRow(std::span<const std::uint8_t> row,
                             const std::array<std::uint32_t, 4>& colours,
                             std::uint32_t* out) const {
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const Tap tap = columns_[x];
        // The mask keeps the index within the four colours whatever the byte holds.
        const std::uint32_t own = colours[row[static_cast<std::size_t>(tap.source)] & 3];
        out[x] = tap.nextShare == 0
                     ? own
                     : mix(own, colours[row[static_cast<std::size_t>(tap.source) + 1] & 3],
                           tap.nextShare);
    }
}

void ScreenScaler::draw(std::span<const std::uint8_t> indices,
                        const std::array<std::uint32_t, 4>& colours, std::uint32_t black,
                        ViewRect picture, std::uint32_t* target, Size size, int pitch) {
    // The taps depend on the picture's size alone, so moving the picture keeps them. The row
    // buffers are resized with them, since both are indexed by picture column.
    if (columns_.size() != static_cast<std::size_t>(std::max(picture.width, 0)) ||
        rows_.size() != static_cast<std::size_t>(std::max(picture.height, 0))) {
        columns_ = tapsFor(kScreenWidth, picture.width);
        rows_ = tapsFor(kScreenHeight, picture.height);
        upper_.assign(columns_.size(), 0);
        lower_.assign(columns_.size(), 0);
    }
    const auto screenRow = [&](int y) {
        return indices.subspan(static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth);
    };
    // Only the part of the picture inside the target is drawn.
    const int firstColumn = std::max(0, -picture.x);
    // Picture columns, not target ones: with x = -10, a width of 600 and a target 500 wide,
    // columns 10 to 509 are drawn.
    const int lastColumn = std::min(picture.width, size.width - picture.x);
    const int leftEnd = std::clamp(picture.x, 0, size.width);
    const int rightStart = std::clamp(picture.x + picture.width, 0, size.width);
    // No row is expanded yet: the buffers may hold another frame's pixels or colours, so they are
    // reused only within one call.
    int upperRow = -1;
    int lowerRow = -1;
    for (int y = 0; y < size.height; ++y) {
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
        const int pictureRow = y - picture.y;
        if (pictureRow < 0 || pictureRow >= picture.height || firstColumn >= lastColumn) {
            std::fill(out, out + size.width, black);
            continue;
        }
        const Tap tap = rows_[static_cast<std::size_t>(pictureRow)];
        if (upperRow != tap.source) {
            if (lowerRow == tap.source) {
                // Moving down one source row, the old lower row becomes the upper one and need not
                // be expanded again.
                std::swap(upper_, lower_);
            } else {
                expandRow(screenRow(tap.source), colours, upper_.data());
            }
            upperRow = tap.source;
            // After a swap or a fresh expansion, the lower buffer no longer holds the row below.
            lowerRow = -1;
        }
        std::fill(out, out + leftEnd, black);
        std::uint32_t* into = out + picture.x;
        // The row below is left alone here, as at the last source row there is none.
        if (tap.nextShare == 0) {
            std::memcpy(into + firstColumn, upper_.data() + firstColumn,
                        static_cast<std::size_t>(lastColumn - firstColumn) * 4);
        } else {
            if (lowerRow != tap.source + 1) {
                expandRow(screenRow(tap.source + 1), colours, lower_.data());
                lowerRow = tap.source + 1;
            }
            for (int x = firstColumn; x < lastColumn; ++x) {
                const auto i = static_cast<std::size_t>(x);
                into[x] = mix(upper_[i], lower_[i], tap.nextShare);
            }
        }
        std::fill(out + rightStart, out + size.width, black);
    }
}

}  // namespace plix::desktop
