#include "media/gif.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace plix {
namespace {

// Appends `list` to `out` a byte at a time (GCC 12 takes a list inserted
// into a vector just cleared for a write past its end, in release builds).
void putBytes(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> list) {
    for (const std::uint8_t byte : list) out.push_back(byte);
}

constexpr int kPixels = kScreenWidth * kScreenHeight;

// Colour numbers 0..3 are the screen's; 4 is the transparent one, which
// leaves a pixel as the frame before drew it. A table of 8 entries, the
// least that holds 5, and LZW codes that start at 3 bits for it.
constexpr std::uint8_t kTransparent = 4;
constexpr int kTableEntries = 8;
constexpr std::uint8_t kTableSizeField = 2;  // 2^(2 + 1) entries
constexpr int kMinCodeSize = 3;
constexpr int kLargestCode = 4095;  // LZW codes are at most 12 bits

void put16(std::vector<std::uint8_t>& out, std::uint64_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void putText(std::vector<std::uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

void putTable(std::vector<std::uint8_t>& out, const std::array<Rgb, 4>& colours) {
    for (int entry = 0; entry < kTableEntries; ++entry) {
        const Rgb colour = entry < 4 ? colours[static_cast<std::size_t>(entry)] : Rgb{0, 0, 0};
        out.push_back(colour.r);
        out.push_back(colour.g);
        out.push_back(colour.b);
    }
}

// Which colour number of the one table shows the same colour as which of
// the other: a pixel is unchanged when its colour is, whatever its number.
using SameColours = std::array<std::array<bool, 4>, 4>;

SameColours sameColours(const std::array<Rgb, 4>& before, const std::array<Rgb, 4>& after) {
    SameColours same{};
    for (std::size_t a = 0; a < 4; ++a) {
        for (std::size_t b = 0; b < 4; ++b) same[a][b] = before[a] == after[b];
    }
    return same;
}

// GIF's variable-length LZW, its codes packed from the lowest bit up and cut
// into sub-blocks of at most 255 bytes. The dictionary is a tree: the code
// of a string followed by one more index.
class LzwEncoder {
  public:
    explicit LzwEncoder(std::vector<std::uint8_t>& out) : out_(out) {}

    void encode(const std::vector<std::uint8_t>& indices) {
        out_.push_back(kMinCodeSize);
        reset();
        put(kClear);
        int current = indices.front();
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const std::uint8_t next = indices[i];
            const std::uint16_t longer = tree_[index(current, next)];
            if (longer != 0) {
                current = longer;
                continue;
            }
            put(current);
            tree_[index(current, next)] = static_cast<std::uint16_t>(++lastCode_);
            if (lastCode_ >= (1 << codeSize_) && codeSize_ < 12) ++codeSize_;
            if (lastCode_ == kLargestCode) {
                // Full: start afresh, as the decoder will on the clear code.
                put(kClear);
                reset();
            }
            current = next;
        }
        put(current);
        // The decoder makes an entry on the last code as on every other, and
        // reads the end code as wide as that entry needs.
        if (lastCode_ < kLargestCode && ++lastCode_ >= (1 << codeSize_) && codeSize_ < 12) {
            ++codeSize_;
        }
        put(kEnd);
        if (bitCount_ > 0) packed_.push_back(static_cast<std::uint8_t>(bits_));
        for (std::size_t at = 0; at < packed_.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, packed_.size() - at);
            out_.push_back(static_cast<std::uint8_t>(length));
            out_.insert(out_.end(), packed_.begin() + static_cast<std::ptrdiff_t>(at),
                        packed_.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        out_.push_back(0);
    }

  private:
    static constexpr int kClear = 1 << kMinCodeSize;
    static constexpr int kEnd = kClear + 1;

    static std::size_t index(int code, std::uint8_t next) {
        return static_cast<std::size_t>(code) * kTableEntries + next;
    }
    void reset() {
        std::fill(tree_.begin(), tree_.end(), std::uint16_t{0});
        codeSize_ = kMinCodeSize + 1;
        lastCode_ = kEnd;
    }
    void put(int code) {
        bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += codeSize_;
        while (bitCount_ >= 8) {
            packed_.push_back(static_cast<std::uint8_t>(bits_ & 0xFF));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    std::vector<std::uint8_t>& out_;
    // Code 0 is an index, never an entry made: 0 marks no entry.
    std::vector<std::uint16_t> tree_ =
        std::vector<std::uint16_t>((kLargestCode + 1) * kTableEntries);
    std::vector<std::uint8_t> packed_;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    int codeSize_ = kMinCodeSize + 1;
    int lastCode_ = kEnd;
};

}  // namespace

GifWriter::GifWriter(ByteSink& sink, int scale) : sink_(sink), scale_(scale) {
    if (scale < 1 || scale > kLargestScale) {
        throw std::invalid_argument("GIF scale must be 1 to " + std::to_string(kLargestScale));
    }
}

void GifWriter::sample(const Screen& screen, int hundredths) {
    if (finished_) throw std::invalid_argument("GIF sampled after its end");
    if (hundredths < 1) throw std::invalid_argument("GIF sample must last a hundredth or more");
    const auto pixels = screen.pixels();
    const std::array<Rgb, 4> colours = screen.shownColours();
    if (started_) {
        bool same = true;
        if (colours == pendingColours_) {
            same = std::equal(pixels.begin(), pixels.end(), pending_.begin());
        } else {
            const SameColours sameAs = sameColours(pendingColours_, colours);
            for (int i = 0; i < kPixels && same; ++i) {
                same = sameAs[pending_[static_cast<std::size_t>(i)]]
                             [pixels[static_cast<std::size_t>(i)]];
            }
        }
        if (same) {
            pendingHundredths_ += static_cast<std::uint64_t>(hundredths);
            return;
        }
        writePending();
    } else {
        started_ = true;
        globalColours_ = colours;
        writeStart();
    }
    pending_.assign(pixels.begin(), pixels.end());
    pendingColours_ = colours;
    pendingHundredths_ = static_cast<std::uint64_t>(hundredths);
}

void GifWriter::finish() {
    if (finished_) return;
    finished_ = true;
    if (!started_) return;
    writePending();
    const std::uint8_t trailer = 0x3B;
    sink_.write(std::span(&trailer, 1));
}

void GifWriter::writeStart() {
    bytes_.clear();
    putText(bytes_, "GIF89a");
    put16(bytes_, static_cast<std::uint64_t>(kScreenWidth * scale_));
    put16(bytes_, static_cast<std::uint64_t>(kScreenHeight * scale_));
    // A global table, 8 bits a primary, unsorted; background 0, square pixels.
    bytes_.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | kTableSizeField));
    bytes_.push_back(0);
    bytes_.push_back(0);
    putTable(bytes_, globalColours_);
    // The NETSCAPE2.0 application block: loop forever.
    putBytes(bytes_, {0x21, 0xFF, 0x0B});
    putText(bytes_, "NETSCAPE2.0");
    putBytes(bytes_, {0x03, 0x01, 0x00, 0x00, 0x00});
    sink_.write(bytes_);
}

void GifWriter::writePending() {
    // A frame says at most kLongestDelay: a longer one is cut into equal
    // parts (none of them short enough for a browser to stretch), the
    // parts after the first changing nothing.
    const std::uint64_t parts = (pendingHundredths_ + kLongestDelay - 1) / kLongestDelay;
    const std::uint64_t each = pendingHundredths_ / parts;
    const std::uint64_t longer = pendingHundredths_ % parts;
    for (std::uint64_t part = 0; part < parts; ++part) {
        writeFrame(each + (part < longer ? 1 : 0), part == 0);
    }
    shown_ = pending_;
    shownColours_ = pendingColours_;
}

void GifWriter::writeFrame(std::uint64_t hundredths, bool drawn) {
    // The rectangle that changed, in screen pixels; a frame that changes
    // nothing is one transparent pixel.
    int left = 0, top = 0, right = 1, bottom = 1;
    const bool whole = shown_.empty();
    const SameColours same = sameColours(shownColours_, pendingColours_);
    const auto changed = [&](std::size_t at) { return whole || !same[shown_[at]][pending_[at]]; };
    bool any = false;
    if (drawn && whole) {
        right = kScreenWidth;
        bottom = kScreenHeight;
        any = true;
    } else if (drawn) {
        left = kScreenWidth;
        top = kScreenHeight;
        right = 0;
        bottom = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (!changed(static_cast<std::size_t>(y * kScreenWidth + x))) continue;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
                any = true;
            }
        }
        if (!any) left = top = 0, right = bottom = 1;
    }
    const bool local = any && pendingColours_ != globalColours_;

    bytes_.clear();
    // Graphic control: left in place for the next frame, index 4 transparent.
    putBytes(bytes_, {0x21, 0xF9, 0x04, (1 << 2) | 1});
    put16(bytes_, hundredths);
    putBytes(bytes_, {kTransparent, 0x00});
    // The image's place and size, scaled.
    bytes_.push_back(0x2C);
    put16(bytes_, static_cast<std::uint64_t>(left * scale_));
    put16(bytes_, static_cast<std::uint64_t>(top * scale_));
    put16(bytes_, static_cast<std::uint64_t>((right - left) * scale_));
    put16(bytes_, static_cast<std::uint64_t>((bottom - top) * scale_));
    bytes_.push_back(local ? static_cast<std::uint8_t>(0x80 | kTableSizeField) : 0);
    if (local) putTable(bytes_, pendingColours_);

    const std::size_t rowWidth = static_cast<std::size_t>((right - left) * scale_);
    indices_.clear();
    indices_.reserve(rowWidth * static_cast<std::size_t>((bottom - top) * scale_));
    for (int y = top; y < bottom; ++y) {
        const std::size_t rowStart = indices_.size();
        for (int x = left; x < right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x);
            const std::uint8_t index = any && changed(at) ? pending_[at] : kTransparent;
            indices_.insert(indices_.end(), static_cast<std::size_t>(scale_), index);
        }
        for (int copy = 1; copy < scale_; ++copy) {
            indices_.resize(indices_.size() + rowWidth);
            std::copy_n(indices_.begin() + static_cast<std::ptrdiff_t>(rowStart), rowWidth,
                        indices_.end() - static_cast<std::ptrdiff_t>(rowWidth));
        }
    }
    LzwEncoder(bytes_).encode(indices_);
    sink_.write(bytes_);
    ++framesWritten_;
}

}  // namespace plix
