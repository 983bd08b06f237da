// The desktop keyboard as the PC keyboard: key-down events, text input,
// Ctrl+Break, the fullscreen toggle, bindings and the laptop preset.
#include "hosts/desktop/key_map.hpp"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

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

TEST(KeyMap, KeysThatTypeNoTextBecomeThePcKeys) {
    struct Case {
        SDL_Keycode keycode;
        Key key;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, Key::character(27)},   {SDLK_RETURN, Key::character(13)},
        {SDLK_KP_ENTER, Key::character(13)}, {SDLK_BACKSPACE, Key::character(8)},
        {SDLK_TAB, Key::character(9)},       {SDLK_INSERT, Key::extended(82)},
        {SDLK_DELETE, Key::extended(83)},    {SDLK_HOME, Key::extended(71)},
        {SDLK_END, Key::extended(79)},       {SDLK_PAGEUP, Key::extended(73)},
        {SDLK_PAGEDOWN, Key::extended(81)},  {SDLK_UP, Key::extended(72)},
        {SDLK_LEFT, Key::extended(75)},      {SDLK_RIGHT, Key::extended(77)},
        {SDLK_DOWN, Key::extended(80)},      {SDLK_F1, Key::extended(59)},
        {SDLK_F5, Key::extended(63)},        {SDLK_F9, Key::extended(67)},
        {SDLK_F10, Key::extended(68)},       {SDLK_F11, Key::extended(133)},
        {SDLK_F12, Key::extended(134)},
    };
    KeyTranslator keys = translator();
    for (const Case& c : cases) {
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, false), press(c.key))
            << SDL_GetKeyName(c.keycode);
        // A held key repeats, as the PC's typematic does.
        EXPECT_EQ(keys.keyDown(c.keycode, KMOD_NONE, true), press(c.key))
            << SDL_GetKeyName(c.keycode);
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

TEST(KeyMap, KeypadMovesWithoutNumLockAndTypesWithIt) {
    KeyTranslator keys = translator();
    EXPECT_EQ(keys.keyDown(SDLK_KP_0, KMOD_NONE, false), press(Key::extended(82)));
    EXPECT_EQ(keys.keyDown(SDLK_KP_PERIOD, KMOD_NONE, false), press(Key::extended(83)));
    EXPECT_EQ(keys.keyDown(SDLK_KP_8, KMOD_NONE, false), press(Key::extended(72)));
    EXPECT_EQ(keys.keyDown(SDLK_KP_0, KMOD_NUM, false).kind, Kind::Nothing);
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
        {"Space", SDLK_SPACE},
        {"Esc", SDLK_ESCAPE},
        {"Ins", SDLK_INSERT},
        {"PgDn", SDLK_PAGEDOWN},
        {"F12", SDLK_F12},
        {"Left", SDLK_LEFT},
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

}  // namespace
}  // namespace plix::desktop
