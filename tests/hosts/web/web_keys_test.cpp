// The browser's keys as the PC keys the game reads, and the page's share of
// them (which keydowns it keeps from the browser). Built natively by
// tools/web-check.sh.
#include "hosts/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game/program.hpp"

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
        // Held Ctrl, Alt or Super: the level keys choose nothing, with or without Shift.
        {"1", flags::kCtrl, Kind::Nothing, {}, false},
        {"2", flags::kAlt, Kind::Nothing, {}, false},
        {"b", flags::kAlt, Kind::Nothing, {}, false},
        {"1", flags::kMeta, Kind::Nothing, {}, false},
        {"A", flags::kAlt | flags::kShift, Kind::Nothing, {}, false},
        {" ", flags::kCtrl, Kind::Nothing, {}, false},
        {"Escape", flags::kAlt, Kind::Press, Key::character(27), false},
        {"Pause", flags::kCtrl | flags::kAlt, Kind::Break, {}, true},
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
        {"_", flags::kLaptopKeys | flags::kShift, Kind::Press, Key::extended(scan::kF9), true},
        {"=", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kF10), true},
        {"+", flags::kLaptopKeys | flags::kShift, Kind::Press, Key::extended(scan::kF10), true},
        {"ArrowUp", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kUp), false},
        {"", flags::kLaptopKeys, Kind::Nothing, {}, false},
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

TEST(WebKeys, EveryNamedPcKeyHasItsBrowserKey) {
    struct NamedCase {
        const char* name;
        const char* domKey;
        Key key;
    };
    const NamedCase cases[] = {
        {"Space", " ", Key::character(32)},
        {"Esc", "Escape", Key::character(27)},
        {"Enter", "Enter", Key::character(13)},
        {"Tab", "Tab", Key::character(9)},
        {"Backspace", "Backspace", Key::character(8)},
        {"Ins", "Insert", Key::extended(82)},
        {"Del", "Delete", Key::extended(83)},
        {"Home", "Home", Key::extended(71)},
        {"End", "End", Key::extended(79)},
        {"PgUp", "PageUp", Key::extended(73)},
        {"PgDn", "PageDown", Key::extended(81)},
        {"Up", "ArrowUp", Key::extended(72)},
        {"Down", "ArrowDown", Key::extended(80)},
        {"Left", "ArrowLeft", Key::extended(75)},
        {"Right", "ArrowRight", Key::extended(77)},
        {"F1", "F1", Key::extended(59)},
        {"F2", "F2", Key::extended(60)},
        {"F3", "F3", Key::extended(61)},
        {"F4", "F4", Key::extended(62)},
        {"F5", "F5", Key::extended(63)},
        {"F6", "F6", Key::extended(64)},
        {"F7", "F7", Key::extended(65)},
        {"F8", "F8", Key::extended(66)},
        {"F9", "F9", Key::extended(67)},
        {"F10", "F10", Key::extended(68)},
        {"F11", "F11", Key::extended(133)},
        {"F12", "F12", Key::extended(134)},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.domKey);
        const WebKeyDown got = webKeyDown(c.domKey, 0);
        EXPECT_EQ(got.kind, Kind::Press);
        EXPECT_EQ(got.key, c.key);
    }
    for (const NamedKey& named : kNamedKeys) {
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const NamedCase& c) { return c.name == named.name; }))
            << named.name << " has no browser key";
    }
    // The PC's own names of keys that type nothing are understood too; a
    // key name that types text is not typing.
    EXPECT_EQ(webKeyDown("Esc", 0).key, Key::character(27));
    EXPECT_EQ(webKeyDown("Del", 0).key, Key::extended(83));
    EXPECT_EQ(webKeyDown("Up", 0).key, Key::extended(72));
    EXPECT_EQ(webKeyDown("Space", 0).kind, Kind::Nothing);
}

TEST(WebKeys, ThePageKeepsExactlyTheKeysTheGameReads) {
    // Every named key and every printable character, as the browser names it.
    std::vector<std::string> domKeys{" ",        "Escape",  "Enter",     "Tab",       "Backspace",
                                     "Insert",   "Delete",  "Home",      "End",       "PageUp",
                                     "PageDown", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"};
    for (int f = 1; f <= 12; ++f) domKeys.push_back("F" + std::to_string(f));
    for (char c = 33; c < 127; ++c) domKeys.emplace_back(1, c);
    for (const std::string& domKey : domKeys) {
        const WebKeyDown got = webKeyDown(domKey, 0);
        ASSERT_EQ(got.kind, Kind::Press) << domKey;
        const bool read = std::any_of(gameKeys().begin(), gameKeys().end(),
                                      [&](const GameKey& key) { return key.key == got.key; });
        EXPECT_EQ(got.gameKey, read) << domKey;
    }
}

TEST(WebKeys, HeldKeysRepeatButBreakActsOncePerPress) {
    EXPECT_EQ(webKeyDown("Insert", flags::kRepeat).kind, Kind::Press);
    EXPECT_EQ(webKeyDown("Pause", flags::kCtrl | flags::kRepeat).kind, Kind::Nothing);
}

// The player's bindings, as the page's panel writes them: a key named by
// a binding presses its PC key, the last binding winning, ahead of the
// laptop keys; a bound character with Ctrl held is still a shortcut.
TEST(WebKeys, BindingsNameKeysByTheirKeyScriptNames) {
    const std::string bindings = "z=Ins\nLeft=F10\nSpace=Del\nZ=Del\nx=NoSuchKey\n==F9";
    const Case cases[] = {
        {"z", 0, Kind::Press, Key::extended(scan::kDel), true},
        {"Z", flags::kShift, Kind::Press, Key::extended(scan::kDel), true},
        {"ArrowLeft", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kF10), true},
        {"ArrowRight", flags::kLaptopKeys, Kind::Press, Key::extended(scan::kDel), true},
        {" ", 0, Kind::Press, Key::extended(scan::kDel), true},
        {"=", 0, Kind::Press, Key::extended(scan::kF9), true},
        {"x", 0, Kind::Press, Key::character('x'), false},
        {"z", flags::kCtrl, Kind::Nothing, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domKey + " flags " + std::to_string(c.flags));
        const WebKeyDown got = webKeyDown(c.domKey, c.flags, bindings);
        EXPECT_EQ(got.kind, c.kind);
        if (c.kind == Kind::Press) {
            EXPECT_EQ(got.key, c.key);
        }
        EXPECT_EQ(got.gameKey, c.gameKey);
    }
    struct Named {
        const char* domKey;
        const char* name;
    };
    for (const Named& n : {Named{"ArrowLeft", "Left"}, Named{" ", "Space"}, Named{"Insert", "Ins"},
                           Named{"F9", "F9"}, Named{"z", "z"}, Named{"-", "-"}, Named{"Shift", ""},
                           Named{"é", ""}, Named{"ContextMenu", ""}}) {
        EXPECT_EQ(webKeyName(n.domKey), n.name) << n.domKey;
    }
    for (const char* own : {"F1", "F5", "F11", "F12", "Tab"}) EXPECT_TRUE(pageOwnKey(own)) << own;
    EXPECT_FALSE(pageOwnKey("F9"));
}

}  // namespace
}  // namespace plix::web
