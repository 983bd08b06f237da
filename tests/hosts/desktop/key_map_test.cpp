// The desktop keyboard as the PC keyboard: the named keys, key-down events, text input,
// Ctrl+Break, the fullscreen toggle, bindings and the laptop preset.
#include "hosts/desktop/key_map.hpp"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plix::desktop {
namespace {

using Kind = KeyDownResult::Kind;

KeyTranslator translator(bool laptopKeys = false,
                         std::vector<std::pair<std::string, Key>> bindings = {}) {
    auto made = KeyTranslator::make(laptopKeys, bindings);
    EXPECT_TRUE(std::holds_alternative<KeyTranslator>(made));
    return std::get<KeyTranslator>(std::move(made));
}

KeyDownResult press(Key key) {
    return KeyDownResult{Kind::Press, key};
}

// Every named PC key: the desktop key its name binds, and what that key gives.
struct NamedCase {
    const char* name;
    SDL_Keycode keycode;
    Key key;
};
const NamedCase kNamedCases[] = {
    {"Space", SDLK_SPACE, Key::character(32)},
    {"Esc", SDLK_ESCAPE, Key::character(27)},
    {"Enter", SDLK_RETURN, Key::character(13)},
    {"Tab", SDLK_TAB, Key::character(9)},
    {"Backspace", SDLK_BACKSPACE, Key::character(8)},
    {"Ins", SDLK_INSERT, Key::extended(82)},
    {"Del", SDLK_DELETE, Key::extended(83)},
    {"Home", SDLK_HOME, Key::extended(71)},
    {"End", SDLK_END, Key::extended(79)},
    {"PgUp", SDLK_PAGEUP, Key::extended(73)},
    {"PgDn", SDLK_PAGEDOWN, Key::extended(81)},
    {"Up", SDLK_UP, Key::extended(72)},
    {"Down", SDLK_DOWN, Key::extended(80)},
    {"Left", SDLK_LEFT, Key::extended(75)},
    {"Right", SDLK_RIGHT, Key::extended(77)},
    {"F1", SDLK_F1, Key::extended(59)},
    {"F2", SDLK_F2, Key::extended(60)},
    {"F3", SDLK_F3, Key::extended(61)},
    {"F4", SDLK_F4, Key::extended(62)},
    {"F5", SDLK_F5, Key::extended(63)},
    {"F6", SDLK_F6, Key::extended(64)},
    {"F7", SDLK_F7, Key::extended(65)},
    {"F8", SDLK_F8, Key::extended(66)},
    {"F9", SDLK_F9, Key::extended(67)},
    {"F10", SDLK_F10, Key::extended(68)},
    {"F11", SDLK_F11, Key::extended(133)},
    {"F12", SDLK_F12, Key::extended(134)},
};

TEST(KeyMap, EveryNamedPcKeyHasItsDesktopKey) {
    KeyTranslator keys = translator();
    for (const NamedCase& c : kNamedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopKeyByName(c.name), c.keycode);
        if (c.keycode == SDLK_SPACE) {
            // The space bar types text, and comes only as that text.
            EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false).kind, Kind::Nothing);
            EXPECT_EQ(keys.textInput(" "), std::vector<Key>{c.key});
            continue;
        }
        if (isWindowKey(c.keycode)) {
            // F1 and F12 are the window's: the game never hears them.
            EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false).kind, Kind::Nothing);
            continue;
        }
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false), press(c.key));
        // A held key repeats, as the PC's typematic does.
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, true), press(c.key));
    }
    for (const NamedKey& named : kNamedKeys) {
        EXPECT_TRUE(std::any_of(std::begin(kNamedCases), std::end(kNamedCases),
                                [&](const NamedCase& c) { return c.name == named.name; }))
            << named.name << " has no desktop key";
    }
}

TEST(KeyMap, PrintableKeysComeOnlyAsText) {
    KeyTranslator keys = translator();
    // Their key-down gives nothing, so a key is never delivered twice.
    EXPECT_EQ(keys.keyDown(SDLK_a, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.keyDown(SDLK_SPACE, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.keyDown(SDLK_2, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.textInput("A"), std::vector<Key>{Key::character('A')});
    EXPECT_EQ(keys.textInput(" "), std::vector<Key>{Key::character(' ')});
    // Characters outside ASCII mean something else in the PC's character
    // set; they are left out, the ASCII around them kept.
    EXPECT_EQ(keys.textInput("a\xC3\xA9"
                             "b"),
              (std::vector<Key>{Key::character('a'), Key::character('b')}));
    EXPECT_TRUE(keys.textInput("\xE2\x82\xAC").empty());
}

TEST(KeyMap, CharacterKeysWithCtrlAltOrSuperGiveNothing) {
    struct Case {
        SDL_Keycode keycode;
        std::uint16_t modifiers;
        const char* text;  // what the window system may still type for it
    };
    // Ctrl+1, Alt+2, Alt+B and Super+1 would choose levels on the title screen.
    const Case cases[] = {
        {SDLK_1, KMOD_LCTRL, "1"},
        {SDLK_1, KMOD_RCTRL, "1"},
        {SDLK_2, KMOD_LALT, "2"},
        {SDLK_b, KMOD_RALT, "b"},
        {SDLK_1, KMOD_LGUI, "1"},
        {SDLK_SPACE, KMOD_RGUI, " "},
        {SDLK_3, KMOD_LCTRL | KMOD_LSHIFT, "#"},
    };
    KeyTranslator keys = translator();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.keycode) << " mod " << c.modifiers);
        EXPECT_EQ(keys.keyDown(c.keycode, c.modifiers, false).kind, Kind::Nothing);
        EXPECT_TRUE(keys.textInput(c.text).empty());
        // The next plain key types again.
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false).kind, Kind::Nothing);
        EXPECT_FALSE(keys.textInput(c.text).empty());
    }
    // Shift, Num Lock and Caps Lock are no shortcut: they only change the text.
    for (const std::uint16_t modifiers : {KMOD_LSHIFT, KMOD_NUM, KMOD_CAPS}) {
        EXPECT_EQ(keys.keyDown(SDLK_2, modifiers, false).kind, Kind::Nothing);
        EXPECT_EQ(keys.textInput("2"), std::vector<Key>{Key::character('2')});
    }
    // Ctrl+Break and Alt+Enter keep their meaning; keys that type no text
    // reach the game with any modifier.
    EXPECT_EQ(keys.keyDown(SDLK_PAUSE, KMOD_LCTRL | KMOD_LALT, false).kind, Kind::Break);
    EXPECT_EQ(keys.keyDown(SDLK_RETURN, KMOD_LALT | KMOD_LGUI, false).kind, Kind::ToggleFullscreen);
    EXPECT_EQ(keys.keyDown(SDLK_INSERT, KMOD_LCTRL, false), press(Key::extended(82)));
}

TEST(KeyMap, KeypadMovesWithoutNumLockAndTypesWithIt) {
    struct Case {
        SDL_Keycode keycode;
        Key key;
    };
    const Case moves[] = {
        {SDLK_KP_0, Key::extended(82)}, {SDLK_KP_PERIOD, Key::extended(83)},
        {SDLK_KP_1, Key::extended(79)}, {SDLK_KP_2, Key::extended(80)},
        {SDLK_KP_3, Key::extended(81)}, {SDLK_KP_4, Key::extended(75)},
        {SDLK_KP_6, Key::extended(77)}, {SDLK_KP_7, Key::extended(71)},
        {SDLK_KP_8, Key::extended(72)}, {SDLK_KP_9, Key::extended(73)},
    };
    KeyTranslator keys = translator();
    for (const Case& c : moves) {
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false), press(c.key))
            << SDL_GetKeyName(c.keycode);
        // With Num Lock the keypad types its digits, which come as text.
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NUM, false).kind, Kind::Nothing)
            << SDL_GetKeyName(c.keycode);
    }
    EXPECT_EQ(keys.keyDown(SDLK_KP_5, KMOD_NONE, false).kind, Kind::Nothing);
    // The keypad's Enter is Enter either way.
    EXPECT_EQ(keys.keyDown(SDLK_KP_ENTER, KMOD_NONE, false), press(Key::character(13)));
    EXPECT_EQ(keys.keyDown(SDLK_KP_ENTER, KMOD_NUM, false), press(Key::character(13)));
}

TEST(KeyMap, CtrlPauseIsTheBreakOncePerPress) {
    KeyTranslator keys = translator();
    EXPECT_EQ(keys.keyDown(SDLK_PAUSE, KMOD_LCTRL, false).kind, Kind::Break);
    EXPECT_EQ(keys.keyDown(SDLK_PAUSE, KMOD_RCTRL, false).kind, Kind::Break);
    EXPECT_EQ(keys.keyDown(SDLK_PAUSE, KMOD_LCTRL, true).kind, Kind::Nothing);
    EXPECT_EQ(keys.keyDown(SDLK_PAUSE, KMOD_NONE, false).kind, Kind::Nothing);
}

TEST(KeyMap, AltEnterTogglesFullscreenAndReachesNoGame) {
    KeyTranslator keys = translator();
    EXPECT_EQ(keys.keyDown(SDLK_RETURN, KMOD_LALT, false).kind, Kind::ToggleFullscreen);
    EXPECT_EQ(keys.keyDown(SDLK_KP_ENTER, KMOD_RALT, false).kind, Kind::ToggleFullscreen);
    EXPECT_EQ(keys.keyDown(SDLK_RETURN, KMOD_LALT, true).kind, Kind::Nothing);
    // Every other key with Alt goes to the game as usual.
    EXPECT_EQ(keys.keyDown(SDLK_F10, KMOD_LALT, false), press(Key::extended(68)));
}

TEST(KeyMap, LaptopPresetStandsInForTheSteeringKeys) {
    KeyTranslator keys = translator(true);
    EXPECT_EQ(keys.keyDown(SDLK_LEFT, KMOD_NONE, false), press(Key::extended(82)));
    EXPECT_EQ(keys.keyDown(SDLK_RIGHT, KMOD_NONE, false), press(Key::extended(83)));
    EXPECT_EQ(keys.keyDown(SDLK_MINUS, KMOD_NONE, false), press(Key::extended(67)));
    EXPECT_TRUE(keys.textInput("-").empty());
    EXPECT_EQ(keys.keyDown(SDLK_EQUALS, KMOD_LSHIFT, false), press(Key::extended(68)));
    EXPECT_TRUE(keys.textInput("+").empty());
    // Key codes are unshifted: a layout whose own key types _ or + keeps it.
    EXPECT_EQ(keys.keyDown(SDLK_UNDERSCORE, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.keyDown(SDLK_PLUS, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.textInput("+"), std::vector<Key>{Key::character('+')});
    // The real keys keep working.
    EXPECT_EQ(keys.keyDown(SDLK_INSERT, KMOD_NONE, false), press(Key::extended(82)));
    // Without the preset, Left is Left.
    KeyTranslator plain = translator();
    EXPECT_EQ(plain.keyDown(SDLK_LEFT, KMOD_NONE, false), press(Key::extended(75)));
}

TEST(KeyMap, BoundKeyTypesOnlyItsPcKey) {
    KeyTranslator keys = translator(false, {{"z", Key::extended(82)}, {"Up", Key::character(' ')}});
    EXPECT_EQ(keys.keyDown(SDLK_z, KMOD_NONE, false), press(Key::extended(82)));
    EXPECT_TRUE(keys.textInput("z").empty());
    // Held: every repeat is the bound key, and its text is swallowed each time.
    EXPECT_EQ(keys.keyDown(SDLK_z, KMOD_NONE, true), press(Key::extended(82)));
    EXPECT_TRUE(keys.textInput("z").empty());
    // A bound key that types no text swallows nothing that follows.
    EXPECT_EQ(keys.keyDown(SDLK_UP, KMOD_NONE, false), press(Key::character(' ')));
    EXPECT_EQ(keys.textInput("q"), std::vector<Key>{Key::character('q')});
    // A bound key that typed nothing (Ctrl held) leaves the next key's text alone.
    EXPECT_EQ(keys.keyDown(SDLK_z, KMOD_LCTRL, false), press(Key::extended(82)));
    EXPECT_EQ(keys.keyDown(SDLK_x, KMOD_NONE, false).kind, Kind::Nothing);
    EXPECT_EQ(keys.textInput("x"), std::vector<Key>{Key::character('x')});
}

TEST(KeyMap, LaterBindingOfTheSameKeyWins) {
    KeyTranslator keys =
        translator(true, {{"Left", Key::extended(83)}, {"Left", Key::extended(67)}});
    EXPECT_EQ(keys.keyDown(SDLK_LEFT, KMOD_NONE, false), press(Key::extended(67)));
    // The rest of the preset stands.
    EXPECT_EQ(keys.keyDown(SDLK_RIGHT, KMOD_NONE, false), press(Key::extended(83)));
}

TEST(KeyMap, KeyNamesOfTheCommandLine) {
    struct Case {
        const char* name;
        SDL_Keycode keycode;
    };
    const Case cases[] = {
        {"a", SDLK_a},
        {"A", SDLK_a},
        {"-", SDLK_MINUS},
        {"=", SDLK_EQUALS},
        // Window key names where they differ from the PC's (the PC's names come first).
        {"Return", SDLK_RETURN},
        {"Insert", SDLK_INSERT},
        {"Right Ctrl", SDLK_RCTRL},
        {"Keypad 5", SDLK_KP_5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopKeyByName(c.name), c.keycode) << c.name;
    }
    EXPECT_FALSE(desktopKeyByName("NoSuchKey").has_value());
    EXPECT_FALSE(desktopKeyByName("").has_value());

    auto made = KeyTranslator::make(false, {{"Left", Key::extended(82)}, {"Lefty", Key{}}});
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    EXPECT_EQ(std::get<std::string>(made), "--bind: unknown key name 'Lefty'");
}

// The window's keys cannot be bound: one line names the key as the player
// wrote it and says it is the window's; other keys bind as before.
TEST(KeyMap, TheWindowsKeysCannotBeBound) {
    const struct {
        const char* name;
        const char* message;  // empty: it binds
    } cases[] = {
        {"F1", "--bind: 'F1' is the window's key (it opens the menu) and cannot be bound"},
        {"F12", "--bind: 'F12' is the window's key (it saves a screenshot) and cannot be bound"},
        {"PrintScreen",
         "--bind: 'PrintScreen' is the window's key (it saves a screenshot) and cannot be bound"},
        {"Pause", "--bind: 'Pause' is the window's key (it pauses the game) and cannot be bound"},
        {"F2", ""},
        {"F11", ""},
        {"Right Ctrl", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = KeyTranslator::make(false, {{c.name, Key::extended(82)}});
        if (*c.message == '\0') {
            EXPECT_TRUE(std::holds_alternative<KeyTranslator>(made));
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(made));
            EXPECT_EQ(std::get<std::string>(made), c.message);
        }
    }
    // The menu asks the same of a key that went down.
    for (const SDL_Keycode key : {SDLK_F1, SDLK_F12, SDLK_PRINTSCREEN, SDLK_PAUSE}) {
        EXPECT_TRUE(isWindowKey(key)) << key;
    }
    for (const SDL_Keycode key : {SDLK_F2, SDLK_INSERT, SDLK_z, SDLK_LEFT}) {
        EXPECT_FALSE(isWindowKey(key)) << key;
    }
}

// The name the menu writes for a key that went down reads back to that key,
// through KEY=PCKEY and a settings line alike.
TEST(KeyMap, AKeysNameReadsBackToTheKey) {
    const struct {
        SDL_Keycode key;
        const char* name;
    } cases[] = {
        {SDLK_z, "z"},
        {SDLK_1, "1"},
        {SDLK_MINUS, "-"},
        {SDLK_EQUALS, "="},
        {SDLK_SEMICOLON, "Semicolon"},
        {SDLK_HASH, "#"},  // only at a line's start is '#' a comment
        {SDLK_SPACE, "Space"},
        {SDLK_INSERT, "Ins"},
        {SDLK_RETURN, "Enter"},
        {SDLK_LEFT, "Left"},
        {SDLK_F9, "F9"},
        {SDLK_RCTRL, "Right Ctrl"},
        {SDLK_KP_5, "Keypad 5"},
        {SDLK_KP_ENTER, "Keypad Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> name = desktopKeyName(c.key);
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(*name, c.name);
        EXPECT_EQ(desktopKeyByName(*name), c.key);
    }
    // A key without a name that reads back has none.
    EXPECT_EQ(desktopKeyName(SDLK_UNKNOWN), std::nullopt);
    // Every key of the keyboard with a name: it reads back, and a binding
    // of it makes a translator, bar the window's keys.
    for (int scancode = SDL_SCANCODE_A; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        const std::optional<std::string> name = desktopKeyName(key);
        if (!name) continue;
        SCOPED_TRACE(*name);
        EXPECT_EQ(desktopKeyByName(*name), key);
        EXPECT_EQ(name->find(';'), std::string::npos);
        EXPECT_NE(name->front(), ' ');
        EXPECT_NE(name->back(), ' ');
        EXPECT_EQ(std::holds_alternative<KeyTranslator>(
                      KeyTranslator::make(false, {{*name, Key::extended(82)}})),
                  !isWindowKey(key));
    }
}

}  // namespace
}  // namespace plix::desktop
