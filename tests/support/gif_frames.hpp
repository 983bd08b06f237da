// An animated GIF decoded by giflib and played as a browser plays it (each
// frame drawn over the one before, transparent pixels left alone), set
// against the screens a run showed: both as runs of one picture and how long
// it was shown, each picture a hash of its colours.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/screen.hpp"

namespace plix::testing {

// One picture shown for a time.
struct ShownRun {
    std::uint64_t image = 0;
    std::uint64_t hundredths = 0;
    friend bool operator==(const ShownRun&, const ShownRun&) = default;
};

// A picture's colours, row by row, as one hash.
inline std::uint64_t imageHash(const std::vector<Rgb>& picture) {
    static_assert(sizeof(Rgb) == 3);
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(picture.data()), picture.size() * 3));
}

// The screen as a GIF of `scale` shows it.
inline std::uint64_t screenImage(const Screen& screen, int scale) {
    const auto colours = screen.shownColours();
    const auto pixels = screen.pixels();
    std::vector<Rgb> picture;
    picture.reserve(static_cast<std::size_t>(kScreenWidth * kScreenHeight * scale * scale));
    for (int y = 0; y < kScreenHeight * scale; ++y) {
        const std::uint8_t* row = pixels.data() + (y / scale) * kScreenWidth;
        for (int x = 0; x < kScreenWidth * scale; ++x) picture.push_back(colours[row[x / scale]]);
    }
    return imageHash(picture);
}

// Adds `run` to `runs`, into the last one if it shows the same picture.
inline void addRun(std::vector<ShownRun>& runs, ShownRun run) {
    if (!runs.empty() && runs.back().image == run.image) {
        runs.back().hundredths += run.hundredths;
    } else {
        runs.push_back(run);
    }
}

struct DecodedFrame {
    std::uint64_t image = 0;  // the whole picture after this frame is drawn
    int delay = 0;
    int disposal = 0;
    int transparent = -1;
    int left = 0, top = 0, width = 0, height = 0;
    bool localTable = false;
};

struct DecodedGif {
    std::string error;  // empty when giflib read the whole file
    int width = 0, height = 0;
    bool loops = false;  // a NETSCAPE2.0 block that loops forever
    std::vector<DecodedFrame> frames;

    std::vector<ShownRun> runs() const {
        std::vector<ShownRun> out;
        for (const DecodedFrame& frame : frames) {
            addRun(out, {frame.image, static_cast<std::uint64_t>(frame.delay)});
        }
        return out;
    }
};

inline DecodedGif decodeGif(std::span<const std::uint8_t> bytes) {
    struct Reader {
        std::span<const std::uint8_t> bytes;
        std::size_t at = 0;
    } reader{bytes};
    const auto read = [](GifFileType* file, GifByteType* into, int wanted) {
        auto& from = *static_cast<Reader*>(file->UserData);
        const std::size_t count =
            std::min(static_cast<std::size_t>(wanted), from.bytes.size() - from.at);
        std::memcpy(into, from.bytes.data() + from.at, count);
        from.at += count;
        return static_cast<int>(count);
    };
    DecodedGif out;
    int error = 0;
    GifFileType* file = DGifOpen(&reader, read, &error);
    if (file == nullptr) {
        out.error = GifErrorString(error);
        return out;
    }
    if (DGifSlurp(file) != GIF_OK) {
        out.error = GifErrorString(file->Error);
        DGifCloseFile(file, &error);
        return out;
    }
    out.width = file->SWidth;
    out.height = file->SHeight;
    // Before the first frame the canvas holds a colour no screen shows, so
    // that a first frame that leaves a pixel out is seen.
    std::vector<Rgb> canvas(
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), Rgb{1, 2, 3});
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
                next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
                out.loops = true;
            }
        }
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(file, i, &control);
        DecodedFrame frame;
        frame.delay = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparent = control.TransparentColor;
        const GifImageDesc& place = image.ImageDesc;
        frame.left = place.Left;
        frame.top = place.Top;
        frame.width = place.Width;
        frame.height = place.Height;
        frame.localTable = place.ColorMap != nullptr;
        const ColorMapObject* table = place.ColorMap ? place.ColorMap : file->SColorMap;
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                const int index = image.RasterBits[y * place.Width + x];
                const int cx = place.Left + x, cy = place.Top + y;
                if (index == control.TransparentColor || cx >= out.width || cy >= out.height) {
                    continue;
                }
                const GifColorType colour = table->Colors[index];
                canvas[static_cast<std::size_t>(cy * out.width + cx)] = {colour.Red, colour.Green,
                                                                         colour.Blue};
            }
        }
        frame.image = imageHash(canvas);
        out.frames.push_back(frame);
    }
    DGifCloseFile(file, &error);
    return out;
}

}  // namespace plix::testing
