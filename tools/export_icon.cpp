// Writes the game's icon (media/icon.hpp) as the PNG files of an icon
// theme, one per size, each the drawing made for that size or a drawing
// scaled nearest-neighbour (iconRgba):
//
//   export_icon THEME_DIR SIZE...
//
// writes THEME_DIR/<SIZE>x<SIZE>/apps/plix3d.png for each SIZE (1 to 1024),
// making the folders it needs. Exit status 0 when every file was written;
// otherwise one line naming the file and the reason, and status 1 (2 for a
// bad command line).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "media/icon.hpp"

namespace {

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Holds a setjmp; keeps only plain values and raw pointers, so a jump out of
// libpng skips no destructor.
bool writeRgba(png_structp png, png_infop info, std::FILE* file, int side, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Writes the icon at `side` pixels to `path`; on failure, the reason.
std::string writeIcon(const std::filesystem::path& path, int side) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return error.message();
    std::vector<std::uint8_t> rgba = plix::iconRgba(side);
    std::vector<png_bytep> rows(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        rows[static_cast<std::size_t>(y)] = &rgba[static_cast<std::size_t>(y) * side * 4];
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "cannot open it for writing";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && writeRgba(png, info, file, side, rows.data());
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    if (!written) return "libpng could not write it";
    if (!closed) return "cannot finish writing it";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_icon THEME_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path theme = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view text = argv[i];
        int side = 0;
        for (const char c : text) {
            if (c < '0' || c > '9' || side > 1024) {
                side = -1;
                break;
            }
            side = side * 10 + (c - '0');
        }
        if (side < 1 || side > 1024) {
            std::fprintf(stderr, "export_icon: size '%s' is not a whole number from 1 to 1024\n",
                         argv[i]);
            return 2;
        }
        const std::string name = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path path = theme / name / "apps" / "plix3d.png";
        const std::string reason = writeIcon(path, side);
        if (!reason.empty()) {
            std::fprintf(stderr, "export_icon: cannot write '%s': %s\n", path.c_str(),
                         reason.c_str());
            return 1;
        }
    }
    return 0;
}
