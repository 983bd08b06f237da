// Block images: a rectangle of the screen packed into a caller's buffer, four
// pixels to a byte, and put back onto the screen with one of five actions.
//
// The image starts with two little-endian words, the width in bits per row
// (two bits a pixel) and the height in rows; the rows follow from the top,
// each starting on a byte boundary, the leftmost pixel in bits 7-6.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "machine/fatal.hpp"
#include "machine/pacing.hpp"
#include "machine/same_bytes.hpp"
#include "machine/screen.hpp"

namespace plix {
namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr unsigned kPixelsPerByte = 4;

constexpr int rowBytesFor(int bitsPerRow) {
    return (bitsPerRow + 7) / 8;
}

constexpr std::uint16_t readWord(std::span<const std::uint8_t> buffer, std::size_t at) {
    return static_cast<std::uint16_t>(buffer[at] | buffer[at + 1] << 8);
}

constexpr void writeWord(std::span<std::uint8_t> buffer, std::size_t at, int value) {
    buffer[at] = static_cast<std::uint8_t>(value & 0xFF);
    buffer[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

constexpr bool onScreen(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight);
}

template <PutAction action>
constexpr std::uint8_t combine(std::uint8_t screen, std::uint8_t block) {
    if constexpr (action == PutAction::Xor) {
        return screen ^ block;
    } else if constexpr (action == PutAction::Set) {
        return block;
    } else if constexpr (action == PutAction::InvertedSet) {
        return block ^ 3;
    } else if constexpr (action == PutAction::Or) {
        return screen | block;
    } else {
        return screen & block;
    }
}

// The four pixel bytes of one packed byte, leftmost pixel (bits 7-6) first,
// in memory order whatever the host's byte order.
struct UnpackedByte {
    std::array<std::uint8_t, 4> pixels;
};

constexpr std::array<UnpackedByte, 256> makeUnpackTable() {
    std::array<UnpackedByte, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned pixel = 0; pixel < 4; ++pixel) {
            table[byte].pixels[pixel] = static_cast<std::uint8_t>(byte >> (6 - 2 * pixel) & 3);
        }
    }
    return table;
}

constexpr std::array<UnpackedByte, 256> kUnpacked = makeUnpackTable();

// Four pixels at once: the combining rules act on each 2-bit colour alone, so
// they hold for four bytes side by side in one 32-bit word.
template <PutAction action>
std::uint32_t combineFour(std::uint32_t screen, std::uint32_t block) {
    constexpr std::uint32_t kThrees = 0x03030303u;
    if constexpr (action == PutAction::Xor) {
        return screen ^ block;
    } else if constexpr (action == PutAction::Set) {
        return block;
    } else if constexpr (action == PutAction::InvertedSet) {
        return block ^ kThrees;
    } else if constexpr (action == PutAction::Or) {
        return screen | block;
    } else {
        return screen & block;
    }
}

// Combines the block image `rows` into pixel memory at (x, y); its far
// corner lies on the screen.
template <PutAction action>
void combineBlock(std::uint8_t* pixels, int x, int y, int width, int height,
                  const std::uint8_t* rows, int rowBytes) {
    // The far corner is on the screen; a top-left corner above or left of the
    // screen puts only the block's part that lies on it.
    const int firstColumn = std::max(0, -x);
    const int firstRow = std::max(0, -y);
    // Columns are counted unsigned so that finding a pixel's byte and bits
    // takes a shift and a mask.
    const auto first = static_cast<unsigned>(firstColumn);
    const auto count = static_cast<unsigned>(width - firstColumn);
    // A block whose left edge is on the screen starts on a packed byte:
    // combine whole bytes four pixels at a time, then the rest one by one.
    const unsigned wholeBytes = firstColumn == 0 ? count / kPixelsPerByte : 0;
    for (int row = firstRow; row < height; ++row) {
        const std::uint8_t* source = rows + static_cast<std::ptrdiff_t>(row) * rowBytes;
        std::uint8_t* target = pixels + (y + row) * kScreenWidth + x + firstColumn;
        for (unsigned byte = 0; byte < wholeBytes; ++byte) {
            std::uint32_t screen;
            std::uint32_t block;
            std::memcpy(&screen, target + kPixelsPerByte * byte, sizeof screen);
            std::memcpy(&block, kUnpacked[source[byte]].pixels.data(), sizeof block);
            screen = combineFour<action>(screen, block);
            std::memcpy(target + kPixelsPerByte * byte, &screen, sizeof screen);
        }
        for (unsigned index = wholeBytes * kPixelsPerByte; index < count; ++index) {
            const unsigned column = first + index;
            const unsigned shift = 6 - 2 * (column % kPixelsPerByte);
            const auto block =
                static_cast<std::uint8_t>(source[column / kPixelsPerByte] >> shift & 3);
            target[index] = combine<action>(target[index], block);
        }
    }
}

void combineBlock(PutAction action, std::uint8_t* pixels, int x, int y, int width, int height,
                  const std::uint8_t* rows, int rowBytes) {
    switch (action) {
        case PutAction::Xor:
            combineBlock<PutAction::Xor>(pixels, x, y, width, height, rows, rowBytes);
            break;
        case PutAction::Set:
            combineBlock<PutAction::Set>(pixels, x, y, width, height, rows, rowBytes);
            break;
        case PutAction::InvertedSet:
            combineBlock<PutAction::InvertedSet>(pixels, x, y, width, height, rows, rowBytes);
            break;
        case PutAction::Or:
            combineBlock<PutAction::Or>(pixels, x, y, width, height, rows, rowBytes);
            break;
        case PutAction::And:
            combineBlock<PutAction::And>(pixels, x, y, width, height, rows, rowBytes);
            break;
    }
}

}  // namespace

void Screen::copyBlock(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
    machineNanos_ += pacing::kScreenCallNanos;
    // Corners off the screen are clamped as a box's are: the image holds the
    // part of the rectangle that lies on the screen.
    const int cx1 = std::clamp(x1, 0, kScreenWidth - 1);
    const int cx2 = std::clamp(x2, 0, kScreenWidth - 1);
    const int cy1 = std::clamp(y1, 0, kScreenHeight - 1);
    const int cy2 = std::clamp(y2, 0, kScreenHeight - 1);
    const int left = std::min(cx1, cx2);
    const int top = std::min(cy1, cy2);
    const int width = std::max(cx1, cx2) - left + 1;
    const int height = std::max(cy1, cy2) - top + 1;
    const int rowBytes = rowBytesFor(2 * width);
    // Checked before anything is written: a buffer too small keeps its contents.
    if (kHeaderBytes + static_cast<std::size_t>(height) * rowBytes > buffer.size()) {
        illegalFunctionCall("Copy block");
    }
    const std::uint8_t* const pixels = pixelsToRead().data();
    writeWord(buffer, 0, 2 * width);
    writeWord(buffer, 2, height);
    std::uint8_t* out = buffer.data() + kHeaderBytes;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = pixels + (top + row) * kScreenWidth + left;
        for (int first = 0; first < width; first += kPixelsPerByte) {
            // The bits of the last byte beyond the block's width stay 0.
            std::uint8_t packed = 0;
            for (int pixel = first; pixel < first + static_cast<int>(kPixelsPerByte); ++pixel) {
                packed =
                    static_cast<std::uint8_t>(packed << 2 | (pixel < width ? source[pixel] : 0));
            }
            *out++ = packed;
        }
    }
    lastX_ = x2;
    lastY_ = y2;
}

void Screen::putBlock(int x, int y, std::span<const std::uint8_t> buffer, PutAction action) {
    machineNanos_ += pacing::kScreenCallNanos;
    if (buffer.size() < kHeaderBytes) illegalFunctionCall("Put block");
    const int bitsPerRow = readWord(buffer, 0);
    const int height = readWord(buffer, 2);
    const int width = bitsPerRow / 2;
    const int rowBytes = rowBytesFor(bitsPerRow);
    if (!onScreen(x + width - 1, y + height - 1)) illegalFunctionCall("Put block");
    // An image whose header claims more rows than its buffer holds would be
    // read past the buffer's end; it is refused like any other bad block.
    const std::size_t imageBytes = kHeaderBytes + static_cast<std::size_t>(height) * rowBytes;
    if (imageBytes > buffer.size()) illegalFunctionCall("Put block");
    // Charged in full now, whether the pixels go in now, later or never.
    const std::uint64_t writeNanos = putWriteNanos(x, y, width, height);
    machineNanos_ += writeNanos;
    lastX_ = x;
    lastY_ = y;
    ++writeCount_;
    // Only an image that fits the held room may wait; a wider or taller one
    // (its corner left of or above the screen) goes in at once.
    if (action != PutAction::Xor || imageBytes > pendingImage_.size()) {
        putNow(x, y, buffer.data(), action);
        return;
    }
    if (pendingPut_ && x == pendingX_ && y == pendingY_ && imageBytes == pendingBytes_ &&
        sameBytes(buffer.data(), pendingImage_.data(), imageBytes)) {
        // The same image at the same place: x ^ b ^ b = x, pixel by pixel.
        pendingPut_ = false;
        return;
    }
    // The new put takes the room of the one pending, which goes in first.
    settlePendingPut();
    std::memcpy(pendingImage_.data(), buffer.data(), imageBytes);
    pendingBytes_ = imageBytes;
    pendingWidth_ = width;
    pendingHeight_ = height;
    pendingWriteNanos_ = writeNanos;
    pendingX_ = x;
    pendingY_ = y;
    pendingPut_ = true;
}

void Screen::putXorBlockTwice(int fromX, int fromY, int toX, int toY,
                              std::span<const std::uint8_t> buffer) {
    putBlock(fromX, fromY, buffer, PutAction::Xor);
    putBlock(toX, toY, buffer, PutAction::Xor);
}

void Screen::putNow(int x, int y, const std::uint8_t* image, PutAction action) {
    const int bitsPerRow = image[0] | image[1] << 8;
    combineBlock(action, pixelsToWrite().data(), x, y, bitsPerRow / 2, image[2] | image[3] << 8,
                 image + kHeaderBytes, rowBytesFor(bitsPerRow));
}

// The one writer of pixel memory below the accessors, as they call it.
void Screen::applyPendingPut() const {
    pendingPut_ = false;
    blank_ = false;
    const int bitsPerRow = readWord(pendingImage_, 0);
    combineBlock(PutAction::Xor, pixels_.data(), pendingX_, pendingY_, bitsPerRow / 2,
                 readWord(pendingImage_, 2), pendingImage_.data() + kHeaderBytes,
                 rowBytesFor(bitsPerRow));
}

}  // namespace plix
