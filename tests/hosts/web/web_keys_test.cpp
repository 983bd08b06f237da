// The browser's keys as the PC keys the game reads, and the page's share of
// them (which keydowns it keeps from the browser). Built natively by
// tools/web-check.sh.
#include "hosts/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plix::web {
namespace {

using Kind = WebKeyDown::Kind;
namespace flags = key_flags;

struct Case {
    std::string domKey;
    int flags;
    Kind kind;
    Key key;
    bool gameKey;
};

TEST(WebKeys, KeydownsBecomeTheDesktopsPcKeys) {
    const Case cases[] = {
        // The game's own keys, kept from the browser.
        {"2", 0, Kind::Press, Key::character('2'), true},
        {"b", 0, Kind::Press, Key::character('b'), true},
        {"C", flags::kShift, Kind::Press, Key::character('C'), true},
        {" ", 0, Kind::Press, Key::character(' '), true},
        {"Escape", 0, Kind::Press, Key::character(27), true},
        {"Insert", 0, Kind::Press, Key::extended(scan::kIns), true},
        {"Delete", 0, Kind::Press, Key::extended(scan::kDel), true},
        {"F9", 0, Kind::Press, Key::extended(scan::kF9), true},
        {"F10", 0, Kind::Press, Key::extended(scan::kF10), true},
        {"Pause", flags::kCtrl, Kind::Break, {}, true},
        {"Cancel", flags::kCtrl, Kind::Break, {}, true},
        // Keys the game does not read reach it, but keep their browser meaning.
        {"F5", 0, Kind::Press, Key::extended(63), false},
        {"F11", 0, Kind::Press, Key::extended(scan::kF11), false},
        {"F12", 0, Kind::Press, Key::extended(scan::kF12), false},
        {"Tab", 0, Kind::Press, Key::character(9), false},
        {"Enter", 0, Kind::Press, Key::character(13), false},
        {"ArrowLeft", 0, Kind::Press, Key::extended(scan::kLeft), false},
        {"PageDown", 0, Kind::Press, Key::extended(scan::kPgDn), false},
        {"x", 0, Kind::Press, Key::character('x'), false},
        // A shortcut types nothing; a key that types nothing still counts, as on the desktop.
        {"r", flags::kCtrl, Kind::Nothing, {}, false},
        {"2", flags::kMeta, Kind::Nothing, {}, false},
        {"Insert", flags::kCtrl, Kind::Press, Key::extended(scan::kIns), false},
        {"@", flags::kCtrl | flags::kAlt | flags::kAltGraph, Kind::Press, Key::character('@'),
         false},
        // Keys the PC lacks, and characters outside ASCII.
        {"Shift", flags::kShift, Kind::Nothing, {}, false},
        {"Pause", 0, Kind::Nothing, {}, false},
        {"ContextMenu", 0, Kind::Nothing, {}, false},
        {"é", 0, Kind::Nothing, {}, false},
        {"Dead", 0, Kind::Nothing, {}, false},
        // The laptop keys.
        {"ArrowLeft", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kIns), true},
        {"ArrowRight", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kDel), true},
        {"-", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kF9), true},
        {"+", flags::kLaptopKeys | flags::kShift, Kind::Press, Key::extended(scan::kF10), true},
        {"-", 0, Kind::Press, Key::character('-'), false},
        {"Insert", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kIns), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domKey + " flags " + std::to_string(c.flags));
        const WebKeyDown got = webKeyDown(c.domKey, c.flags);
        EXPECT_EQ(got.kind, c.kind);
        if (c.kind == Kind::Press) {
            EXPECT_EQ(got.key, c.key);
        }
        EXPECT_EQ(got.gameKey, c.gameKey);
        // The number the page keeps the key in gives the same key back.
        EXPECT_EQ(decodeKeyDown(encodeKeyDown(got)), got);
    }
}

TEST(WebKeys, HeldKeysRepeatButBreakActsOncePerPress) {
    EXPECT_EQ(webKeyDown("Insert", flags::kRepeat).kind, Kind::Press);
    EXPECT_EQ(webKeyDown("Pause", flags::kCtrl | flags::kRepeat).kind, Kind::Nothing);
}

}  // namespace
}  // namespace plix::web
