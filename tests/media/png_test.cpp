// Screenshots: the screen through PNG and back, and PNG input that is not a
// readable image.
#include "media/png.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "machine/screen_fixture.hpp"

namespace plix::test {
namespace {

bool sameColour(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Paints four bands, each 80 pixels wide and 100 rows high, one for each colour index, so colour 2
// covers x 160 to 239. All four indices are thus on the screen before the line and text are drawn
// over it.
Screen patternScreen(int background, int palette) {
    Screen screen = graphicsScreen();
    screen.setColours(background, palette);
    for (int colour = 0; colour < 4; ++colour)
        screen.fillBox(colour * 80, 0, colour * 80 + 79, 99, colour);
    screen.drawLine(0, 199, 319, 100, 3);
    screen.placeCursor(20, 3);
    screen.writeText("PLIX-3D ", TextEnding::None);
    return screen;
}

TEST(Png, ScreenRoundTripShowsEachPixelsColour) {
    // The first two settings differ only in the palette, the first and third only in the
    // background, so each is varied while the other stays fixed.
    const std::pair<int, int> colourSettings[] = {{0, 1}, {0, 0}, {9, 1}};
    for (const auto& [background, palette] : colourSettings) {
        const Screen screen = patternScreen(background, palette);
        const std::vector<std::uint8_t> bytes = encodePng(screen);
        ASSERT_FALSE(bytes.empty());
        int width = 0;
        int height = 0;
        const auto pixels = decodePng(bytes, width, height);
        // The checks from here to the size are assertions because the loops below dereference the
        // result and index it row by row.
        ASSERT_TRUE(pixels.has_value());
        ASSERT_EQ(width, kScreenWidth);
        ASSERT_EQ(height, kScreenHeight);
        ASSERT_EQ(pixels->size(), std::size_t{kScreenWidth * kScreenHeight});
        // The screen stores colour indices while the PNG gives Rgb values, so each index is looked
        // up here before comparing.
        const auto shown = screen.shownColours();
        // Counting gives one failure per setting instead of one for each wrong pixel.
        int mismatches = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (!sameColour((*pixels)[y * kScreenWidth + x], shown[screen.pixel(x, y)])) {
                    ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "background " << background << " palette " << palette;
    }
}

// A 3 x 2 image in another pixel format, written by libpng's simple API.
std::vector<std::uint8_t> foreignPng(png_uint_32 format, const std::vector<std::uint8_t>& samples) {
    // libpng requires the structure zeroed before use, its opaque pointer above all.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = format;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and only puts the space needed into size. The zero
    // row stride means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr)) {
        return {};
    }
    // The second call sets size to the bytes really written, so any spare room is cut off.
    bytes.resize(size);
    return bytes;
}

TEST(Png, ReadsOtherPixelFormatsAsRgb) {
    const std::vector<Rgb> expected{{255, 0, 0},  {0, 255, 0}, {0, 0, 255},
                                    {10, 20, 30}, {0, 0, 0},   {255, 255, 255}};
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> rgba;
    for (const Rgb& p : expected) {
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
        // Alpha is fully opaque, so the expected colours are the same as for the rgb samples.
        rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
    }
    // One byte per pixel, where a grey of 85 must come back as {85, 85, 85}. The 1 and 2 would
    // show up a shift in the darkest values.
    const std::vector<std::uint8_t> grey{0, 85, 170, 255, 1, 2};

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<Rgb> pixels;
    };
    const Case cases[] = {
        {"rgb", foreignPng(PNG_FORMAT_RGB, rgb), expected},
        {"rgba", foreignPng(PNG_FORMAT_RGBA, rgba), expected},
        {"grey",
         foreignPng(PNG_FORMAT_GRAY, grey),
         {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        // foreignPng returns no bytes when libpng fails, which must not pass for a decoding fault.
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        int width = 0;
        int height = 0;
        const auto pixels = decodePng(c.bytes, width, height);
        ASSERT_TRUE(pixels.has_value()) << c.name;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        ASSERT_EQ(pixels->size(), c.pixels.size()) << c.name;
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            EXPECT_TRUE(sameColour((*pixels)[i], c.pixels[i])) << c.name << " pixel " << i;
        }
    }
}

TEST(Png, UnreadableBytesGiveNoImage) {
    const std::vector<std::uint8_t> good = encodePng(patternScreen(0, 1));
    // Keeps the cuts at 8 and 20 bytes within the data, and the middle well past the header.
    ASSERT_GT(good.size(), 100u);
    std::vector<std::uint8_t> damagedData = good;
    damagedData[damagedData.size() / 2] ^= 0xFF;  // inside the image data: its checksum fails

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // A PNG signature is 8 bytes. Twenty bytes add the header chunk's length, type and width, and
    // stop before its height.
    const Case cases[] = {
        {"empty", {}},
        {"not a png", std::vector<std::uint8_t>(200, 'x')},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"cut in the image data",
         std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"damaged image data", damagedData},
    };
    for (const Case& c : cases) {
        // No image has a negative size, so finding -7 afterwards proves that a failed decode
        // leaves both outputs untouched.
        int width = -7;
        int height = -7;
        EXPECT_FALSE(decodePng(c.bytes, width, height).has_value()) << c.name;
        EXPECT_EQ(width, -7) << c.name;
        EXPECT_EQ(height, -7) << c.name;
    }
}

}  // namespace
}  // namespace plix::test
