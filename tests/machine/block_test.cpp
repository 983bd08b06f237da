// Block images: their packed layout, the size checks, and putting them back
// with each action.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/screen_fixture.hpp"

namespace plix::test {
namespace {

// The title text as the title screen draws it, x 120 to 183, y 0 to 7.
Screen titleScreen() {
    Screen screen = graphicsScreen();
    screen.placeCursor(1, 16);
    screen.writeText("PLIX-3D ", TextEnding::LineEnd);
    return screen;
}

// A busy pattern of all four colours over the whole screen.
void paintPattern(Screen& screen) {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) screen.setPixel(x, y, (x * 7 + y * 3 + x * y) % 4);
    }
}

TEST(CopyBlock, TitleImageLayout) {
    Screen screen = titleScreen();
    std::array<std::uint8_t, 144> buffer;
    buffer.fill(0xA5);
    screen.copyBlock(120, 0, 183, 7, buffer);
    EXPECT_EQ(buffer[0] | buffer[1] << 8, 128);
    EXPECT_EQ(buffer[2] | buffer[3] << 8, 8);
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 64; ++x) {
            const int packed = buffer[4 + row * 16 + x / 4];
            EXPECT_EQ(packed >> (6 - 2 * (x % 4)) & 3, screen.pixel(120 + x, row))
                << x << "," << row;
        }
    }
    // 132 bytes are the image; the rest of the buffer is untouched.
    EXPECT_TRUE(std::all_of(buffer.begin() + 132, buffer.end(), [](auto b) { return b == 0xA5; }));
    EXPECT_EQ(screen.lastPointX(), 183);
    EXPECT_EQ(screen.lastPointY(), 7);
}

TEST(CopyBlock, PacksFourPixelsToAByteLeftmostHigh) {
    Screen screen = graphicsScreen();
    const int colours[] = {1, 2, 3, 0, 2};
    for (int x = 0; x < 5; ++x) screen.setPixel(10 + x, 20, colours[x]);
    std::array<std::uint8_t, 6> buffer;
    buffer.fill(0xFF);
    // Corners in reverse order describe the same block.
    screen.copyBlock(14, 20, 10, 20, buffer);
    const std::array<std::uint8_t, 6> expected{10, 0, 1, 0, 0b01'10'11'00, 0b10'00'00'00};
    EXPECT_EQ(buffer, expected);
}

TEST(CopyBlock, TooSmallABufferIsIllegalAndKeepsItsContents) {
    Screen screen = titleScreen();
    std::vector<std::uint8_t> buffer(130, 0x5A);
    expectIllegalFunctionCall([&] { screen.copyBlock(120, 0, 183, 7, buffer); }, "Copy block");
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0x5A; }));
    // Exactly the image size is enough.
    std::vector<std::uint8_t> exact(132);
    screen.copyBlock(120, 0, 183, 7, exact);
    EXPECT_EQ(exact[0], 128);
}

TEST(CopyBlock, CornersOffTheScreenCopyItsOnScreenPart) {
    Screen screen = graphicsScreen();
    std::vector<std::uint8_t> buffer(4 + 3 * 2);
    screen.copyBlock(-10, 197, 4, 250, buffer);
    EXPECT_EQ(buffer[0] | buffer[1] << 8, 10);  // 5 pixels wide
    EXPECT_EQ(buffer[2] | buffer[3] << 8, 3);   // rows 197 to 199
}

TEST(PutBlock, EachActionCombinesBlockAndScreen) {
    // Block pixel (column c, row r) holds c; the screen under it holds r, so
    // every pair of block colour and screen colour meets once.
    Screen screen = graphicsScreen();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) screen.setPixel(c, r, c);
    }
    std::array<std::uint8_t, 8> block{};
    screen.copyBlock(0, 0, 3, 3, block);

    struct Case {
        PutAction action;
        int (*result)(int screen, int block);
    };
    const Case cases[] = {
        {PutAction::Xor, [](int s, int b) { return s ^ b; }},
        {PutAction::Set, [](int, int b) { return b; }},
        {PutAction::InvertedSet, [](int, int b) { return b ^ 3; }},
        {PutAction::Or, [](int s, int b) { return s | b; }},
        {PutAction::And, [](int s, int b) { return s & b; }},
    };
    for (const Case& c : cases) {
        Screen target = graphicsScreen();
        target.fillBox(99, 49, 104, 54, 2);  // a frame round the block's place
        for (int r = 0; r < 4; ++r) target.drawLine(100, 50 + r, 103, 50 + r, r);
        target.putBlock(100, 50, block, c.action);
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                EXPECT_EQ(target.pixel(100 + col, 50 + r), c.result(r, col))
                    << "action " << static_cast<int>(c.action) << " at " << col << "," << r;
            }
        }
        // Nothing outside the block changes.
        for (int x = 99; x <= 104; ++x) {
            EXPECT_EQ(target.pixel(x, 49), 2);
            EXPECT_EQ(target.pixel(x, 54), 2);
        }
        for (int y = 50; y <= 53; ++y) {
            EXPECT_EQ(target.pixel(99, y), 2);
            EXPECT_EQ(target.pixel(104, y), 2);
        }
        EXPECT_EQ(target.lastPointX(), 100);
        EXPECT_EQ(target.lastPointY(), 50);
    }
}

TEST(PutBlock, SetRoundTripOfAnOddWidthBlock) {
    Screen source = graphicsScreen();
    paintPattern(source);
    std::vector<std::uint8_t> buffer(4 + 9 * 3);
    source.copyBlock(31, 40, 41, 48, buffer);  // 11 x 9: the last byte holds 3 pixels
    Screen target = graphicsScreen();
    target.fillBox(0, 0, 319, 199, 1);
    target.putBlock(200, 150, buffer, PutAction::Set);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(target.pixel(200 + x, 150 + y), source.pixel(31 + x, 40 + y));
        }
        EXPECT_EQ(target.pixel(211, 150 + y), 1);  // the padding bits draw nothing
    }
}

TEST(PutBlock, ExclusiveOrTwiceRestoresTheScreen) {
    Screen screen = titleScreen();
    std::array<std::uint8_t, 144> buffer{};
    screen.copyBlock(120, 0, 183, 7, buffer);
    paintPattern(screen);
    const auto before = std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end());
    screen.putBlock(121, 1, buffer);
    EXPECT_NE(std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()), before);
    screen.putBlock(121, 1, buffer);
    EXPECT_EQ(std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()), before);
}

TEST(PutBlock, FarCornerMustLieOnTheScreen) {
    Screen screen = titleScreen();
    std::array<std::uint8_t, 144> buffer{};
    screen.copyBlock(120, 0, 183, 7, buffer);
    screen.putBlock(256, 36, buffer);  // far corner (319, 43)
    EXPECT_EQ(screen.lastPointX(), 256);
    screen.putBlock(256, 192, buffer);  // far corner (319, 199)

    const auto before = std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end());
    const std::pair<int, int> offScreen[] = {{257, 36}, {256, 193}, {-64, 0}, {0, -8}, {400, 300}};
    for (const auto& corner : offScreen) {
        expectIllegalFunctionCall([&] { screen.putBlock(corner.first, corner.second, buffer); },
                                  "Put block");
    }
    EXPECT_EQ(std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()), before);
}

TEST(PutBlock, ImageLargerThanItsBufferIsRefused) {
    Screen screen = titleScreen();
    std::array<std::uint8_t, 144> buffer{};
    screen.copyBlock(120, 0, 183, 7, buffer);
    expectIllegalFunctionCall([&] { screen.putBlock(0, 100, std::span(buffer).first(131)); },
                              "Put block");
    expectIllegalFunctionCall([&] { screen.putBlock(0, 100, std::span(buffer).first(3)); },
                              "Put block");
    // Exactly the image's 132 bytes are enough.
    screen.putBlock(0, 100, std::span(buffer).first(132));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) EXPECT_EQ(screen.pixel(x, 100 + y), screen.pixel(120 + x, y));
    }
}

TEST(PutBlock, TopLeftCornerOffTheScreenPutsTheVisiblePart) {
    Screen source = graphicsScreen();
    paintPattern(source);
    std::vector<std::uint8_t> buffer(4 + 8 * 2);
    source.copyBlock(0, 0, 7, 7, buffer);
    Screen target = graphicsScreen();
    target.putBlock(-2, -3, buffer, PutAction::Set);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(target.pixel(x, y), source.pixel(x + 2, y + 3));
    }
    EXPECT_EQ(target.pixel(6, 0), 0);
    EXPECT_EQ(target.pixel(0, 5), 0);
    EXPECT_EQ(target.lastPointX(), -2);
    EXPECT_EQ(target.lastPointY(), -3);
}

// An image larger than the screen, its top-left corner far off it: an
// exclusive-or put of it twice at one place still leaves the screen as it
// was, and once shows its visible part.
TEST(PutBlock, ExclusiveOrOfAnImageLargerThanTheScreen) {
    constexpr int kWidth = 400;
    constexpr int kHeight = 260;
    constexpr int kRowBytes = kWidth / 4;
    std::vector<std::uint8_t> image(4 + kHeight * kRowBytes);
    image[0] = static_cast<std::uint8_t>(2 * kWidth & 0xFF);
    image[1] = static_cast<std::uint8_t>(2 * kWidth >> 8);
    image[2] = static_cast<std::uint8_t>(kHeight & 0xFF);
    image[3] = static_cast<std::uint8_t>(kHeight >> 8);
    for (std::size_t at = 4; at < image.size(); ++at) {
        image[at] = static_cast<std::uint8_t>(at * 37 % 251);
    }
    Screen plain = graphicsScreen();
    paintPattern(plain);
    Screen twice = plain;
    twice.putBlock(-100, -80, image);
    twice.putBlock(-100, -80, image);
    EXPECT_TRUE(std::equal(twice.pixels().begin(), twice.pixels().end(), plain.pixels().begin()));

    Screen once = plain;
    once.putBlock(-100, -80, image);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{219, 179}, std::pair{37, 101}}) {
        const int column = x + 100;
        const int row = y + 80;
        const int bits = image[4 + row * kRowBytes + column / 4] >> (6 - 2 * (column % 4)) & 3;
        EXPECT_EQ(once.pixel(x, y), plain.pixel(x, y) ^ bits) << x << "," << y;
    }
}

// One screen call; `seen` collects what it reads back.
using ScreenCall = std::function<void(Screen& screen, std::vector<int>& seen)>;

struct CallSequence {
    std::string name;
    std::vector<ScreenCall> calls;
};

// The title image and a second image of the same size with other pixels.
struct Images {
    std::array<std::uint8_t, 144> title{};
    std::array<std::uint8_t, 144> other{};
};

Images makeImages() {
    Images images;
    Screen screen = titleScreen();
    screen.copyBlock(120, 0, 183, 7, images.title);
    paintPattern(screen);
    screen.copyBlock(10, 50, 73, 57, images.other);
    return images;
}

ScreenCall put(const std::array<std::uint8_t, 144>& image, int x, int y,
               PutAction action = PutAction::Xor) {
    return
        [&image, x, y, action](Screen& s, std::vector<int>&) { s.putBlock(x, y, image, action); };
}

// The pixels of row `y` from x 121 to 184, read one by one.
ScreenCall readRow(int y) {
    return [y](Screen& s, std::vector<int>& seen) {
        for (int x = 121; x < 185; ++x) seen.push_back(s.readPixel(x, y));
    };
}

// One pass of the countdown's title: a step that would leave its range turns
// back instead, so the title stands still for that pass.
void titleStep(int& x, int& y, int& stepX, int& stepY) {
    if (x + stepX > 255 || x + stepX < 0) {
        stepX = -stepX;
    } else {
        x += stepX;
    }
    if (y + stepY > 36 || y + stepY < 0) {
        stepY = -stepY;
    } else {
        y += stepY;
    }
}

// The countdown's moves: two puts a pass, standing still for a pass at each edge.
std::vector<ScreenCall> countdownSteps(const std::array<std::uint8_t, 144>& image) {
    std::vector<ScreenCall> calls;
    int x = 250, y = 33, stepX = 3, stepY = 2;
    calls.push_back(put(image, x, y));
    for (int pass = 0; pass < 40; ++pass) {
        calls.push_back(put(image, x, y));
        titleStep(x, y, stepX, stepY);
        calls.push_back(put(image, x, y));
    }
    return calls;
}

// Exclusive-or puts may be held back and a pair at one place dropped. Each
// sequence runs twice from the same screen: as it stands, and with a look
// at pixel memory after every call, which leaves no put waiting (the plain
// order of writes). Both must read the same and end with the same pixels,
// write count and machine time.
TEST(PutBlock, HeldBackPutsLeaveWhatThePlainOrderLeaves) {
    const Images images = makeImages();
    const auto& title = images.title;
    const auto& other = images.other;
    const std::vector<CallSequence> sequences = {
        {"same image twice at one place", {put(title, 121, 1), put(title, 121, 1)}},
        {"a read between the two puts",
         {put(title, 121, 1), readRow(3), put(title, 121, 1), readRow(3)}},
        {"same place, other image", {put(title, 121, 1), put(other, 121, 1)}},
        {"same image, next places",
         {put(title, 121, 1), put(title, 122, 1), put(title, 122, 2), put(title, 122, 2)}},
        {"the countdown", countdownSteps(title)},
        {"the other actions between exclusive-or puts",
         {put(title, 121, 1), put(other, 130, 3, PutAction::Set), put(title, 121, 1),
          put(other, 125, 2, PutAction::InvertedSet), put(title, 121, 1),
          put(other, 125, 2, PutAction::Or), put(title, 121, 1), put(other, 125, 2, PutAction::And),
          put(title, 121, 1)}},
        {"lines, boxes and pixels between puts",
         {put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.drawLine(120, 0, 190, 9, 2); },
          put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.drawLine(150, 0, 150, 9, 1); },
          put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.continueLine(100, 2, 3); },
          put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.drawBox(124, 2, 140, 6, 1); },
          put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.fillBox(130, 3, 135, 5, 2); },
          put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.setPixel(160, 4, 0); },
          put(title, 121, 1)}},
        {"text and a scroll between puts",
         {put(title, 121, 1),
          [](Screen& s, std::vector<int>&) {
              s.placeCursor(1, 17);
              s.writeText("AB", TextEnding::None);
          },
          put(title, 121, 1),
          [](Screen& s, std::vector<int>&) {
              s.placeCursor(24, 1);
              s.writeText("X", TextEnding::LineEnd);
          },
          put(title, 121, 1)}},
        {"wall columns, runs of them and of lines, and a scan between puts",
         {put(title, 121, 1),
          [](Screen& s, std::vector<int>&) { s.drawWallColumn(130, 0, 8, 2, true); },
          put(title, 121, 1),
          [](Screen& s, std::vector<int>&) { s.drawWallColumns(140, 1, 6, 3, 1, 0, 1, 2, false); },
          put(title, 121, 1),
          [](Screen& s, std::vector<int>&) { s.drawWallColumn(-1, 2, 8, 1, true); },
          put(title, 121, 1),
          [](Screen& s, std::vector<int>&) {
              const int colours[] = {1, 2};
              s.drawLines(150, 0, 150, 9, 4, 1, 0, colours);
          },
          put(title, 121, 1),
          [](Screen& s, std::vector<int>& seen) {
              for (int x = 121; x < 185; ++x) seen.push_back(s.findInColumn(x, 0, 9, 3));
          },
          put(title, 121, 1)}},
        {"a copy of a held put",
         {put(title, 121, 1),
          [](Screen& s, std::vector<int>& seen) {
              std::array<std::uint8_t, 144> copy{};
              s.copyBlock(121, 1, 184, 8, copy);
              seen.insert(seen.end(), copy.begin(), copy.end());
          },
          put(title, 121, 1)}},
        {"clears between puts",
         {put(title, 121, 1), [](Screen& s, std::vector<int>&) { s.clear(); }, put(title, 121, 1),
          [](Screen& s, std::vector<int>&) { s.clear(); },
          [](Screen& s, std::vector<int>&) { s.clear(); }, put(title, 122, 1),
          [](Screen& s, std::vector<int>&) { s.enterTextMode(); }}},
        {"a top-left corner off the screen",
         {put(title, -5, -3), put(title, -5, -3), put(title, -6, -3)}},
    };
    for (const CallSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        Screen held = graphicsScreen();
        paintPattern(held);
        Screen plain = held;
        std::vector<int> heldSeen;
        std::vector<int> plainSeen;
        for (const ScreenCall& call : sequence.calls) {
            call(held, heldSeen);
            call(plain, plainSeen);
            static_cast<void>(plain.pixels());
        }
        EXPECT_EQ(heldSeen, plainSeen);
        const Screen& heldView = held;  // read as the image writers read it
        EXPECT_EQ(std::vector<std::uint8_t>(heldView.pixels().begin(), heldView.pixels().end()),
                  std::vector<std::uint8_t>(plain.pixels().begin(), plain.pixels().end()));
        EXPECT_EQ(held.writeCount(), plain.writeCount());
        EXPECT_EQ(held.machineNanos(), plain.machineNanos());
    }
}

// The images a move may take, each run of a sequence with its own copy, so
// that a step may change an image in its buffer.
struct MoveImages {
    Images images = makeImages();
    // 400 x 260 pixels: too large to be held.
    std::vector<std::uint8_t> large = [] {
        std::vector<std::uint8_t> image(4 + 260 * 100);
        image[0] = 800 & 0xFF;
        image[1] = 800 >> 8;
        image[2] = 260 & 0xFF;
        image[3] = 260 >> 8;
        for (std::size_t at = 4; at < image.size(); ++at) {
            image[at] = static_cast<std::uint8_t>(at * 37 % 251);
        }
        return image;
    }();
};

enum class Image { Title, Other, Large };

std::span<std::uint8_t> pick(MoveImages& move, Image which) {
    switch (which) {
        case Image::Title:
            return move.images.title;
        case Image::Other:
            return move.images.other;
        case Image::Large:
            break;
    }
    return move.large;
}

// What a sequence leaves to compare besides the screen: the pixels it read
// and the fatal stops it met, in order.
struct Trail {
    std::vector<int> reads;
    std::vector<std::string> stops;
    friend bool operator==(const Trail&, const Trail&) = default;
};

// One step of a sequence; `plainly` makes a move as the two puts it stands for.
using MoveStep = std::function<void(Screen& screen, MoveImages& move, Trail& trail, bool plainly)>;

// A move of `which` (its buffer's first `bytes` bytes, or all of it) from
// (fromX, fromY) to (toX, toY); a fatal stop goes into the trail.
MoveStep moveOf(Image which, int fromX, int fromY, int toX, int toY, std::size_t bytes = SIZE_MAX) {
    return [=](Screen& s, MoveImages& move, Trail& trail, bool plainly) {
        std::span<const std::uint8_t> image = pick(move, which);
        image = image.first(std::min(bytes, image.size()));
        try {
            if (plainly) {
                s.putBlock(fromX, fromY, image);
                s.putBlock(toX, toY, image);
            } else {
                s.moveXorBlock(fromX, fromY, toX, toY, image);
            }
        } catch (const FatalError& error) {
            trail.stops.push_back(fatalStopText(error));
        }
    };
}

MoveStep putOf(Image which, int x, int y, PutAction action = PutAction::Xor) {
    return [=](Screen& s, MoveImages& move, Trail&, bool) {
        s.putBlock(x, y, pick(move, which), action);
    };
}

MoveStep readRowOf(int y) {
    return [y](Screen& s, MoveImages&, Trail& trail, bool) {
        for (int x = 115; x < 195; ++x) trail.reads.push_back(s.readPixel(x, y));
    };
}

// Byte `at` of an image's buffer gets `value`: the caller changed its image.
MoveStep changeByte(Image which, std::size_t at, std::uint8_t value) {
    return [=](Screen&, MoveImages& move, Trail&, bool) { pick(move, which)[at] = value; };
}

// The countdown's title steps from (x, y), as moves, with the standing
// still of a pass at each edge.
std::vector<MoveStep> countdownMoves(int x, int y, int passes) {
    std::vector<MoveStep> steps{putOf(Image::Title, x, y)};
    int stepX = 3, stepY = 2;
    for (int pass = 0; pass < passes; ++pass) {
        const int fromX = x, fromY = y;
        titleStep(x, y, stepX, stepY);
        steps.push_back(moveOf(Image::Title, fromX, fromY, x, y));
    }
    return steps;
}

// A move is the two exclusive-or puts it stands for, held or not, in every
// case: the same pixels read and left, fatal stops, write count, machine time
// and last point.
TEST(MoveXorBlock, DoesWhatItsTwoPutsDo) {
    using enum Image;
    struct Sequence {
        std::string name;
        std::vector<MoveStep> steps;
    };
    const std::vector<Sequence> sequences = {
        {"the image held at the old place",
         {putOf(Title, 121, 1), moveOf(Title, 121, 1, 122, 2), readRowOf(3),
          moveOf(Title, 122, 2, 123, 1), moveOf(Title, 123, 1, 123, 1), readRowOf(2)}},
        {"nothing held", {moveOf(Title, 121, 1, 122, 2), readRowOf(2)}},
        {"held at another place", {putOf(Title, 130, 4), moveOf(Title, 121, 1, 122, 2)}},
        {"another image held at the old place",
         {putOf(Other, 121, 1), moveOf(Title, 121, 1, 122, 2)}},
        {"the held image changed in its buffer",
         {putOf(Title, 121, 1), changeByte(Title, 70, 0x5A), moveOf(Title, 121, 1, 122, 2),
          changeByte(Title, 131, 0xFF), moveOf(Title, 122, 2, 120, 0)}},
        {"the held header changed in its buffer",
         {putOf(Title, 121, 1), changeByte(Title, 0, 64), moveOf(Title, 121, 1, 122, 2)}},
        {"reads between moves",
         {putOf(Title, 121, 1), readRowOf(1), moveOf(Title, 121, 1, 122, 2), readRowOf(4),
          moveOf(Title, 122, 2, 123, 3), readRowOf(9)}},
        {"the new place off the screen",
         {putOf(Title, 250, 30), moveOf(Title, 250, 30, 257, 30), readRowOf(33),
          moveOf(Title, 250, 30, 250, 193), moveOf(Title, 256, 192, 256, 192)}},
        {"the old place off the screen",
         {putOf(Title, 250, 30), moveOf(Title, 257, 36, 250, 30), moveOf(Title, 0, -8, 0, 0)}},
        {"a buffer shorter than its image",
         {putOf(Title, 121, 1), moveOf(Title, 121, 1, 122, 2, 131),
          moveOf(Title, 121, 1, 122, 2, 3), moveOf(Title, 121, 1, 122, 2, 132)}},
        {"a top-left corner off the screen",
         {putOf(Title, -5, -3), moveOf(Title, -5, -3, -6, -2), moveOf(Title, -6, -2, 0, 0),
          moveOf(Title, 0, 0, -63, -7), readRowOf(0)}},
        {"an image too large to be held",
         {moveOf(Large, -100, -80, -99, -80), moveOf(Large, -99, -80, -99, -79), readRowOf(5)}},
        {"the countdown", countdownMoves(240, 30, 60)},
        {"a clear between",
         {putOf(Title, 121, 1), [](Screen& s, MoveImages&, Trail&, bool) { s.clear(); },
          moveOf(Title, 121, 1, 122, 2)}},
        {"other actions between",
         {putOf(Title, 121, 1), putOf(Other, 125, 2, PutAction::Set), moveOf(Title, 121, 1, 122, 2),
          putOf(Other, 125, 2, PutAction::And), moveOf(Title, 122, 2, 123, 3)}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        Screen moved = graphicsScreen();
        paintPattern(moved);
        Screen plain = moved;
        MoveImages movedImages;
        MoveImages plainImages;
        Trail movedTrail;
        Trail plainTrail;
        for (const MoveStep& step : sequence.steps) {
            step(moved, movedImages, movedTrail, false);
            step(plain, plainImages, plainTrail, true);
        }
        EXPECT_EQ(movedTrail, plainTrail);
        EXPECT_EQ(std::vector<std::uint8_t>(moved.pixels().begin(), moved.pixels().end()),
                  std::vector<std::uint8_t>(plain.pixels().begin(), plain.pixels().end()));
        EXPECT_EQ(moved.writeCount(), plain.writeCount());
        EXPECT_EQ(moved.machineNanos(), plain.machineNanos());
        EXPECT_EQ(moved.lastPointX(), plain.lastPointX());
        EXPECT_EQ(moved.lastPointY(), plain.lastPointY());
    }
}

// A clear must empty the screen whatever was drawn since the last one, the
// clear itself skipped only while nothing has been drawn.
TEST(PutBlock, AClearEmptiesWhateverWasDrawnSinceTheLastClear) {
    const Images images = makeImages();
    const std::vector<CallSequence> draws = {
        {"a held put", {put(images.title, 121, 1)}},
        {"a put made at once", {put(images.title, 121, 1, PutAction::Set)}},
        {"a put undone", {put(images.title, 121, 1), put(images.title, 121, 1)}},
        {"a line", {[](Screen& s, std::vector<int>&) { s.drawLine(0, 0, 319, 199, 3); }}},
        {"a column", {[](Screen& s, std::vector<int>&) { s.drawLine(5, 0, 5, 199, 1); }}},
        {"a continued line", {[](Screen& s, std::vector<int>&) { s.continueLine(0, 0, 2); }}},
        {"a box", {[](Screen& s, std::vector<int>&) { s.drawBox(3, 3, 40, 40, 2); }}},
        {"a filled box", {[](Screen& s, std::vector<int>&) { s.fillBox(3, 3, 40, 40, 2); }}},
        {"a pixel", {[](Screen& s, std::vector<int>&) { s.setPixel(7, 9, 1); }}},
        {"a run of lines", {[](Screen& s, std::vector<int>&) {
             const int colours[] = {1, 2};
             s.drawLines(10, 10, 10, 30, 5, 1, 0, colours);
         }}},
        {"a wall column",
         {[](Screen& s, std::vector<int>&) { s.drawWallColumn(20, 40, 54, 1, true); }}},
        {"a run of wall columns", {[](Screen& s, std::vector<int>&) {
             s.drawWallColumns(20, 40, 14, 3, 1, 0, 1, 2, true);
         }}},
        {"text", {[](Screen& s, std::vector<int>&) { s.writeText("HI", TextEnding::None); }}},
    };
    for (const CallSequence& draw : draws) {
        SCOPED_TRACE(draw.name);
        Screen screen = graphicsScreen();
        std::vector<int> seen;
        for (const ScreenCall& call : draw.calls) call(screen, seen);
        screen.clear();
        EXPECT_TRUE(std::all_of(screen.pixels().begin(), screen.pixels().end(),
                                [](std::uint8_t pixel) { return pixel == 0; }));
    }
}

}  // namespace
}  // namespace plix::test
