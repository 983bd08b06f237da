// A browser gamepad's standard buttons as the keys the window's pad presses.
#include "hosts/web/web_pad.hpp"

#include <gtest/gtest.h>

#include "hosts/web/web_keys.hpp"

namespace plix::web {
namespace {

TEST(WebPad, StandardButtonsPressTheWindowsKeys) {
    struct Case {
        int index;
        std::optional<Key> key;
    };
    const Case cases[] = {
        {0, Key::character(' ')},        // bottom face button: the space bar
        {1, std::nullopt},               // right face button: no key by default
        {2, Key::extended(scan::kF10)},  // left face button: fast wall
        {3, Key::extended(scan::kF9)},   // top face button: normal wall
        {4, Key::extended(scan::kIns)},  // shoulders turn
        {5, Key::extended(scan::kDel)},
        {6, std::nullopt},  // the triggers press nothing
        {7, std::nullopt},
        {8, Key::character(27)},   // Back or Select: Esc
        {9, Key::character('2')},  // Start: Average with sound
        {12, std::nullopt},        // d-pad up and down press nothing
        {13, std::nullopt},
        {14, Key::extended(scan::kIns)},  // d-pad left and right turn
        {15, Key::extended(scan::kDel)},
        {16, std::nullopt},  // the maker's own button
        {-1, std::nullopt},
        {99, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::int32_t encoded = padKeyDown(c.index);
        if (!c.key) {
            EXPECT_EQ(encoded, -1);
            continue;
        }
        const WebKeyDown key = decodeKeyDown(encoded);
        EXPECT_EQ(key.kind, WebKeyDown::Kind::Press);
        EXPECT_EQ(key.key, *c.key);
        // The page keeps a pad's keys from the browser like the game's own keys.
        EXPECT_TRUE(key.gameKey);
    }
}

TEST(WebPad, EveryButtonOfTheMappingHasItsStandardIndex) {
    for (const PadBinding& binding : kDefaultPadBindings) {
        bool found = false;
        for (int index = 0; index < 17; ++index)
            found = found || padButtonAt(index) == binding.button;
        EXPECT_TRUE(found) << binding.name;
    }
}

TEST(WebPad, TheStickTurnsOnlyPastTheDeadZone) {
    struct Case {
        double x;
        int button;
    };
    const Case cases[] = {
        {0.0, -1},  {0.3, -1}, {-0.3, -1}, {-0.49, -1}, {0.49, -1},
        {-0.5, 14}, {0.5, 15}, {-1.0, 14}, {1.0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(padStickButton(c.x), c.button);
    }
}

// The player's pad bindings, by the setting's button names: the last for a
// button wins over the mapping, and a button with no key of its own gets one.
TEST(WebPad, BindingsByButtonNameWinOverTheMapping) {
    const std::string bindings = "east=F9\nsouth=Ins\nsouth=Del\nnorth=NoSuchKey";
    EXPECT_EQ(decodeKeyDown(padKeyDown(1, bindings)).key, Key::extended(scan::kF9));
    EXPECT_EQ(decodeKeyDown(padKeyDown(0, bindings)).key, Key::extended(scan::kDel));
    EXPECT_EQ(decodeKeyDown(padKeyDown(3, bindings)).key, Key::extended(scan::kF9));
    EXPECT_EQ(padKeyDown(6, bindings), -1);
    EXPECT_EQ(padButtonName(0), "south");
    EXPECT_EQ(padButtonName(14), "dpad_left");
    EXPECT_EQ(padButtonName(6), "");
}

}  // namespace
}  // namespace plix::web
