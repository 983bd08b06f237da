// The animated GIF as giflib reads it and a browser shows it: every picture
// the screens showed, for as long as they showed it, at every scale.
#include "media/gif.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/gif_frames.hpp"
#include "support/memory_sink.hpp"

namespace plix {
namespace {

using testing::MemorySink;
using testing::ShownRun;

// A change to the screen, then a sample of it for `hundredths`.
struct Sample {
    std::function<void(Screen&)> change;
    // The default is also the shortest delay the tests accept for a frame, so one such sample can
    // fill a frame by itself.
    int hundredths = 2;
};

// Leaves the screen as it was, for samples that should lengthen the frame before them.
void nothing(Screen&) {}

// Every pixel a colour of its own, from a little generator: runs that LZW
// cannot shorten, so its table fills and starts afresh many times a frame.
std::function<void(Screen&)> noise(std::uint32_t seed) {
    return [seed](Screen& screen) {
        // The state starts from the seed on each call, so one seed gives the same picture every
        // time.
        std::uint32_t state = seed;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                // The top two of 32 bits give a colour from 0 to 3. The low bits of such a
                // generator repeat after short periods, which would give LZW patterns to shorten.
                screen.setPixel(x, y, static_cast<int>(state >> 30));
            }
        }
    };
}

std::function<void(Screen&)> pixel(int x, int y, int colour) {
    return [=](Screen& screen) { screen.setPixel(x, y, colour); };
}

std::function<void(Screen&)> box(int x1, int y1, int x2, int y2, int colour) {
    return [=](Screen& screen) { screen.drawBox(x1, y1, x2, y2, colour); };
}

// Changes colours without touching a pixel, so the writer has to notice more than pixel
// differences.
std::function<void(Screen&)> colours(int background, int palette) {
    return [=](Screen& screen) { screen.setColours(background, palette); };
}

// Every frame's codes as the strictest decoder reads them, which giflib
// is not (it stops at the last pixel): each code as wide as the table then
// needs, the end code right after the last pixel, no byte after it. Empty
// when all is well, else what is wrong.
std::string strictCodeFaults(const std::vector<std::uint8_t>& file) {
    // Counts pixels without checking their colours; comparing the pictures giflib decodes covers
    // those. The start offset skips the 6-byte signature and the 7-byte screen descriptor.
    std::size_t at = 13;
    const auto tableBytes = [](std::uint8_t flags) {
        // The top bit says a table is present, and the low three bits n give 2^(n+1) entries of
        // three bytes: flags 0x81 mean 4 entries, 12 bytes.
        return (flags & 0x80) ? std::size_t{3} << ((flags & 7) + 1) : std::size_t{0};
    };
    at += tableBytes(file.at(10));
    const auto subBlocks = [&file, &at] {
        std::vector<std::uint8_t> data;
        // Joins the sub-blocks into one run of bytes, since a code may straddle two of them. A
        // zero length ends the chain and leaves the position just after it.
        while (const std::size_t length = file.at(at++)) {
            data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
        return data;
    };
    for (int frame = 0;;) {
        const std::uint8_t block = file.at(at++);
        if (block == 0x3B) return at == file.size() ? "" : "bytes after the trailer";
        if (block == 0x21) {
            // Skips the extension's label; its sub-blocks are then read just to move past them.
            ++at;
            subBlocks();
            continue;
        }
        if (block != 0x2C) return "an unknown block";
        // The position is at the image's left edge field, so width and height lie 4 and 6 bytes
        // on, low byte first: 320 is stored as 64, 1. Here "pixels" is the width of one row.
        const std::size_t pixels = std::size_t{file.at(at + 4)} + 256u * file.at(at + 5);
        const std::size_t rows = std::size_t{file.at(at + 6)} + 256u * file.at(at + 7);
        at += 9 + tableBytes(file.at(at + 8));
        const int minCodeSize = file.at(at++);
        const std::vector<std::uint8_t> data = subBlocks();
        const int clear = 1 << minCodeSize, end = clear + 1;
        // Keeps how many pixels each code stands for instead of the pixels themselves, which is
        // enough to find where the frame ends. Single colours count 1.
        std::vector<std::size_t> length(4096, 1);
        // With a minimum code size of 2, clear is 4, end is 5, the first free code is 6 and codes
        // start 3 bits wide.
        int width = minCodeSize + 1, next = end + 1, previous = -1;
        std::size_t bit = 0, decoded = 0;
        const std::string where = "frame " + std::to_string(frame++) + ": ";
        for (;;) {
            if (bit + static_cast<std::size_t>(width) > data.size() * 8)
                return where + "no end code";
            int code = 0;
            // Codes are packed from the lowest bit up and may cross byte borders.
            for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
            if (code == end) break;
            // Old lengths can stay in the table, because codes beyond the next free one are
            // refused until their entries are made again.
            if (code == clear) {
                width = minCodeSize + 1;
                next = end + 1;
                previous = -1;
                continue;
            }
            if (previous < 0) {
                // The first code after a clear adds no entry and must be a single colour. Clear
                // and end were dealt with above.
                if (code > clear) return where + "a first code not in the table";
                decoded += 1;
            } else {
                if (code > next) return where + "a code past the table";
                const std::size_t made = length[static_cast<std::size_t>(previous)] + 1;
                // A code equal to the next free one names the entry being made now: the previous
                // run plus its own first pixel. Three pixels of colour 0 can be coded 0, 6: 1
                // pixel, then 1 + 1.
                decoded += code == next ? made : length[static_cast<std::size_t>(code)];
                if (next < 4096) {
                    length[static_cast<std::size_t>(next)] = made;
                    ++next;
                    // Codes widen as soon as the next free code no longer fits: at 8 from 3 bits
                    // to 4. At 4096 entries the table is full and the width stays at 12.
                    if (next == (1 << width) && width < 12) ++width;
                }
            }
            previous = code;
        }
        if (decoded != pixels * rows) return where + "the end code not after the last pixel";
        // Rounds the bits used up to whole bytes: 12 bits must fill exactly 2 bytes.
        if ((bit + 7) / 8 != data.size()) return where + "bytes after the end code";
    }
}

struct Case {
    const char* name;
    int scale;
    std::vector<Sample> samples;
    // Can be below the number of samples, as unchanged ones are merged, or hold extra frames where
    // a long delay is split.
    std::size_t frames;  // frames in the file
    // The last frame's rectangle in screen pixels (x, y, width, height).
    std::array<int, 4> lastRectangle;
    std::size_t localTables = 0;
};

// The first frame covers the whole screen, later ones just the changed rectangle. In the long
// still stretch, 60000 + 60000 + 11 = 120011 hundredths exceed the 16-bit delay of a GIF frame, so
// two frames carry them; with the first and last that makes 4.
std::vector<Case> cases() {
    const Sample start{box(10, 10, 100, 60, 1), 2};
    return {
        {"one sample", 1, {start}, 1, {0, 0, 320, 200}},
        {"unchanged samples merged",
         1,
         {start, {nothing, 2}, {nothing, 2}, {pixel(5, 5, 2), 2}, {nothing, 4}, {nothing, 2}},
         2,
         {5, 5, 1, 1}},
        {"a screen that changes in one pixel",
         2,
         {start, {pixel(319, 199, 3), 2}},
         2,
         {319, 199, 1, 1}},
        {"a rectangle that changed, its unchanged pixels left",
         1,
         {start,
          {box(60, 30, 70, 40, 2), 2},
          {[](Screen& screen) {
               // The rectangle must hold both changed pixels: 200 - 50 + 1 = 151 wide and 150 - 20
               // + 1 = 131 high.
               screen.setPixel(50, 20, 3);
               screen.setPixel(200, 150, 3);
           },
           2}},
         3,
         {50, 20, 151, 131}},
        {"the whole screen changing",
         1,
         {{noise(1), 2}, {noise(2), 2}, {noise(3), 2}, {nothing, 6}},
         3,
         {0, 0, 320, 200}},
        {"colours changing",
         1,
         {start, {colours(4, 0), 2}, {nothing, 2}, {pixel(0, 0, 3), 2}, {colours(0, 1), 2}},
         4,
         {0, 0, 320, 200},
         2},
        {"a long still stretch split",
         1,
         {start, {pixel(1, 1, 2), 60000}, {nothing, 60000}, {nothing, 11}, {pixel(2, 2, 3), 2}},
         4,
         {2, 2, 1, 1}},
        {"scale 3", 3, {start, {box(0, 0, 319, 0, 2), 2}}, 2, {0, 0, 320, 1}},
        {"scale 8, the whole screen",
         8,
         {{noise(4), 2}, {pixel(160, 100, 1), 3}},
         2,
         {160, 100, 1, 1}},
    };
}

TEST(Gif, EveryFrameShowsTheScreensSampledForAsLongAsTheyWere) {
    for (const Case& test : cases()) {
        SCOPED_TRACE(test.name);
        MemorySink sink;
        GifWriter writer(sink, test.scale);
        Screen screen;
        screen.selectGraphicsMode(1);
        std::vector<ShownRun> expected;
        for (const Sample& sample : test.samples) {
            // The change comes before both the sample and the expected image, so the two describe
            // the same screen.
            sample.change(screen);
            writer.sample(screen, sample.hundredths);
            testing::addRun(expected, {testing::screenImage(screen, test.scale),
                                       static_cast<std::uint64_t>(sample.hundredths)});
        }
        writer.finish();

        const testing::DecodedGif gif = testing::decodeGif(sink.bytes);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.width, kScreenWidth * test.scale);
        EXPECT_EQ(gif.height, kScreenHeight * test.scale);
        EXPECT_TRUE(gif.loops);
        // Compares runs of equal pictures with their total times, not frames, so merging samples
        // or splitting a delay must not alter what is shown.
        EXPECT_EQ(gif.runs(), expected);
        EXPECT_EQ(strictCodeFaults(sink.bytes), "");
        // Stops the test on a wrong count, because the last frame is taken below and needs a list
        // that is not empty.
        ASSERT_EQ(gif.frames.size(), test.frames);
        EXPECT_EQ(writer.framesWritten(), test.frames);
        std::size_t localTables = 0;
        for (const testing::DecodedFrame& frame : gif.frames) {
            // Each picture must stay in place, since a later frame may redraw just a small
            // rectangle over it.
            EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
            EXPECT_GE(frame.delay, 2);
            EXPECT_LE(frame.delay, int{GifWriter::kLongestDelay});
            localTables += frame.localTable;
        }
        EXPECT_EQ(localTables, test.localTables);
        const testing::DecodedFrame& last = gif.frames.back();
        const std::array<int, 4> rectangle{last.left, last.top, last.width, last.height};
        std::array<int, 4> scaled = test.lastRectangle;
        // The table counts in screen pixels, the file in scaled ones: at scale 8, 160, 100, 1, 1
        // becomes 1280, 800, 8, 8.
        for (int& side : scaled) side *= test.scale;
        EXPECT_EQ(rectangle, scaled);
    }
}

TEST(Gif, EveryScaleDrawsEachPixelAsASquare) {
    for (int scale = 1; scale <= GifWriter::kLargestScale; ++scale) {
        SCOPED_TRACE(scale);
        MemorySink sink;
        GifWriter writer(sink, scale);
        Screen screen;
        screen.selectGraphicsMode(1);
        std::vector<ShownRun> expected;
        // The changes build on one another: a box, a single pixel, then noise over the whole
        // screen, so small and full rectangles are drawn at each scale.
        for (const auto& change : {box(3, 4, 40, 30, 1), pixel(7, 190, 2), noise(9)}) {
            change(screen);
            writer.sample(screen, 2);
            testing::addRun(expected, {testing::screenImage(screen, scale), 2});
        }
        writer.finish();
        const testing::DecodedGif gif = testing::decodeGif(sink.bytes);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.width, kScreenWidth * scale);
        EXPECT_EQ(gif.runs(), expected);
        EXPECT_EQ(strictCodeFaults(sink.bytes), "");
    }
}

TEST(Gif, AWriterWithNoSampleWritesNothing) {
    MemorySink sink;
    GifWriter writer(sink, 1);
    writer.finish();
    // Not even a header may appear, because finishing without a sample leaves the sink untouched.
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_EQ(writer.framesWritten(), 0u);
}

TEST(Gif, ScalesAndTimesOutsideTheirRangesAreRefused) {
    MemorySink sink;
    EXPECT_THROW(GifWriter(sink, 0), std::invalid_argument);
    EXPECT_THROW(GifWriter(sink, GifWriter::kLargestScale + 1), std::invalid_argument);
    GifWriter writer(sink, 1);
    Screen screen;
    screen.selectGraphicsMode(1);
    EXPECT_THROW(writer.sample(screen, 0), std::invalid_argument);
    // A refused time leaves the writer usable, so this valid sample is still accepted.
    writer.sample(screen, 2);
    writer.finish();
    // The same screen and time that were accepted before are refused once the writer has finished.
    EXPECT_THROW(writer.sample(screen, 2), std::invalid_argument);
    EXPECT_TRUE(sink.endedShort.empty());
}

}  // namespace
}  // namespace plix
