// PNG screenshots through libpng, in memory.
//
// libpng reports an error by a long jump back to the setjmp of the frame that
// called it. Only the small functions marked below hold a setjmp; they keep
// nothing but plain values and raw pointers, so a jump out of libpng skips no
// destructor, and they return before any other libpng call is made. The
// containers and the libpng structures' owners live in their callers.
#include "media/png.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <new>

namespace plix {
namespace {

// Larger images are refused before their pixels are allocated: screenshots
// are 320 x 200, and a damaged header must not ask for gigabytes.
constexpr png_uint_32 kLargestSide = 8192;
constexpr int kRgbChannels = 3;

// libpng's own handlers would print; a failed image is reported by the result.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

struct Output {
    std::vector<std::uint8_t>* bytes;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    bool outOfMemory = false;
    try {
        output->bytes->insert(output->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // The jump is made outside the handler, so no exception is left alive.
    if (outOfMemory) png_error(png, "out of memory");
}

void flushBytes(png_structp) {}

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void readBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (length > input->size - input->offset) png_error(png, "truncated image");
    std::memcpy(data, input->data + input->offset, length);
    input->offset += length;
}

// Holds a setjmp. Writes the header, the palette and the rows.
bool writeImage(png_structp png, png_infop info, png_bytepp rows, png_colorp palette,
                int paletteSize, int scale) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(kScreenWidth * scale),
                 static_cast<png_uint_32>(kScreenHeight * scale), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    png_size_t rowBytes;
    png_byte channels;
    png_byte bitDepth;
};

// Holds a setjmp. Reads the header and sets up the transforms to 8-bit RGB.
bool readHeader(png_structp png, png_infop info, Header* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kLargestSide, kLargestSide);
    png_read_info(png, info);
    const png_byte colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_strip_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    header->channels = png_get_channels(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    return true;
}

// Holds a setjmp. Reads every row and the end of the image.
bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

std::vector<std::uint8_t> encodePng(const Screen& screen) {
    return encodePngScaled(screen, 1);
}

std::vector<std::uint8_t> encodePngScaled(const Screen& screen, int scale) {
    if (scale < 1 || scale > 16) return {};
    std::vector<std::uint8_t> bytes;
    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (structs.png == nullptr) return {};
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) return {};

    // Pixel memory holds one colour number per byte, which is already an
    // 8-bit palette index; libpng only reads the rows.
    std::vector<png_bytep> rows(static_cast<std::size_t>(kScreenHeight * scale));
    std::vector<std::uint8_t> scaled;
    if (scale == 1) {
        for (int y = 0; y < kScreenHeight; ++y) {
            rows[y] = const_cast<png_bytep>(screen.pixels().data() + y * kScreenWidth);
        }
    } else {
        // Each row widened once; its copies are the same row.
        const std::size_t width = static_cast<std::size_t>(kScreenWidth * scale);
        scaled.resize(width * kScreenHeight);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                scaled[y * width + x] = screen.pixels()[y * kScreenWidth + x / scale];
            }
            for (int copy = 0; copy < scale; ++copy) rows[y * scale + copy] = &scaled[y * width];
        }
    }
    std::array<png_color, 4> palette{};
    const std::array<Rgb, 4> shown = screen.shownColours();
    for (std::size_t index = 0; index < palette.size(); ++index) {
        palette[index] = png_color{shown[index].r, shown[index].g, shown[index].b};
    }

    Output output{&bytes};
    png_set_write_fn(structs.png, &output, writeBytes, flushBytes);
    if (!writeImage(structs.png, structs.info, rows.data(), palette.data(),
                    static_cast<int>(palette.size()), scale)) {
        return {};
    }
    return bytes;
}

std::optional<std::vector<Rgb>> decodePng(std::span<const std::uint8_t> bytes, int& width,
                                          int& height) {
    constexpr std::size_t kSignatureBytes = 8;
    if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
        return std::nullopt;
    }
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (structs.png == nullptr) return std::nullopt;
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) return std::nullopt;

    Input input{bytes.data(), bytes.size(), 0};
    png_set_read_fn(structs.png, &input, readBytes);
    Header header{};
    if (!readHeader(structs.png, structs.info, &header)) return std::nullopt;
    if (header.channels != kRgbChannels || header.bitDepth != 8 ||
        header.rowBytes != std::size_t{header.width} * kRgbChannels) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> samples(header.rowBytes * header.height);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = samples.data() + y * header.rowBytes;
    if (!readRows(structs.png, rows.data())) return std::nullopt;

    std::vector<Rgb> pixels(std::size_t{header.width} * header.height);
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        const std::uint8_t* sample = samples.data() + index * kRgbChannels;
        pixels[index] = Rgb{sample[0], sample[1], sample[2]};
    }
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    return pixels;
}

}  // namespace plix
