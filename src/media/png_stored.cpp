// Screenshots where no compression library is at hand (the WebAssembly
// build of the headless run): the same 8-bit palette PNG as the desktop
// writes, each pixel's index its colour number, but with the image data in
// stored (uncompressed) deflate blocks. Any PNG reader decodes it to exactly
// the pixels of the compressed one; only the file is larger (about 64 KB).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "media/png.hpp"

namespace plix {

namespace {

// The CRC-32 of PNG chunks (polynomial 0xEDB88320, reflected).
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// The largest stored deflate block holds 65535 bytes.
constexpr std::size_t kStoredBlockBytes = 65535;
constexpr std::uint32_t kAdlerModulus = 65521;

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t crcStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = crcStart; i < out.size(); ++i) {
        crc = kCrcTable[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
    }
    putBigEndian(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of `raw` in stored blocks, with its Adler-32 check.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};  // deflate, 32 KB window, no dictionary
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(kStoredBlockBytes, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Screen& screen) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    putBigEndian(header, kScreenWidth);
    putBigEndian(header, kScreenHeight);
    // 8 bits per index, palette colour, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    putChunk(out, "IHDR", header);

    std::vector<std::uint8_t> palette;
    for (const Rgb& colour : screen.shownColours())
        palette.insert(palette.end(), {colour.r, colour.g, colour.b});
    putChunk(out, "PLTE", palette);

    // Every row starts with filter type 0 (none), as the desktop writer's do.
    std::vector<std::uint8_t> raw;
    raw.reserve((kScreenWidth + 1) * kScreenHeight);
    const auto pixels = screen.pixels();
    for (int y = 0; y < kScreenHeight; ++y) {
        raw.push_back(0);
        const auto row = pixels.subspan(static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace plix
