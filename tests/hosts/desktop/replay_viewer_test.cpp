// The replay viewer's keys and pad buttons, and the volume a watched
// replay's samples are played at.
#include "hosts/desktop/replay_viewer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hosts/desktop/replay_sound.hpp"

namespace plix::desktop {
namespace {

using enum TheatreAction;
// The rows below use the left Shift, except Shift+Right, which passes KMOD_RSHIFT, so both Shift
// keys are exercised.
constexpr std::uint16_t kShift = KMOD_LSHIFT;

// Each row feeds viewerKey a key, its modifiers and whether it is a repeat, then checks two
// separate answers: whether the viewer takes the key, and which action, if any, follows.
TEST(ViewerKeys, EachKeyActsAsTheViewerSays) {
    struct Case {
        SDL_Keycode key;
        std::uint16_t modifiers;
        bool repeat;
        // Taken without an action is a result of its own: a held Space is still the viewer's key
        // but does nothing, while F12 is not taken at all.
        bool taken;
        std::optional<TheatreAction> action;
    };
    // Modifiers decide some rows: Shift turns Left from Back into LongBack but leaves C as
    // NextCrash, while Ctrl or Alt makes even a mapped key such as Minus or Left not taken.
    const Case cases[] = {
        {SDLK_SPACE, 0, false, true, PlayPause},
        {SDLK_COMMA, 0, false, true, FrameBack},
        {SDLK_PERIOD, 0, false, true, FrameForward},
        {SDLK_LEFT, 0, false, true, Back},
        {SDLK_RIGHT, 0, false, true, Forward},
        {SDLK_LEFT, kShift, false, true, LongBack},
        {SDLK_RIGHT, KMOD_RSHIFT, false, true, LongForward},
        {SDLK_HOME, 0, false, true, ToStart},
        {SDLK_END, 0, false, true, ToEnd},
        {SDLK_PAGEUP, 0, false, true, PreviousRound},
        {SDLK_PAGEDOWN, 0, false, true, NextRound},
        {SDLK_c, 0, false, true, NextCrash},
        {SDLK_c, kShift, false, true, NextCrash},
        {SDLK_MINUS, 0, false, true, Slower},
        {SDLK_LEFTBRACKET, 0, false, true, Slower},
        {SDLK_KP_MINUS, 0, false, true, Slower},
        {SDLK_EQUALS, kShift, false, true, Faster},  // "+" on a US keyboard
        {SDLK_PLUS, 0, false, true, Faster},
        {SDLK_RIGHTBRACKET, 0, false, true, Faster},
        {SDLK_KP_PLUS, 0, false, true, Faster},
        {SDLK_ESCAPE, 0, false, true, Leave},
        // Held: the steps and seeks go on, the rest waits for a new press.
        {SDLK_RIGHT, 0, true, true, Forward},
        {SDLK_PERIOD, 0, true, true, FrameForward},
        {SDLK_SPACE, 0, true, true, std::nullopt},
        {SDLK_MINUS, 0, true, true, std::nullopt},
        {SDLK_ESCAPE, 0, true, true, std::nullopt},
        // The window's keys: volume, mute, full screen; and keys of nobody's.
        {SDLK_MINUS, KMOD_LCTRL, false, false, std::nullopt},
        {SDLK_EQUALS, KMOD_RCTRL, false, false, std::nullopt},
        {SDLK_m, KMOD_LCTRL, false, false, std::nullopt},
        {SDLK_RETURN, KMOD_LALT, false, false, std::nullopt},
        {SDLK_LEFT, KMOD_LALT, false, false, std::nullopt},
        {SDLK_F12, 0, false, false, std::nullopt},
        {SDLK_PAUSE, 0, false, false, std::nullopt},
        {SDLK_a, 0, false, false, std::nullopt},
        {SDLK_INSERT, 0, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // All rows share the two expectations below, so the trace names the key, modifiers and
        // repeat of the one that failed.
        SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.key) << " mod " << c.modifiers
                                        << (c.repeat ? " repeat" : ""));
        const ViewerKey key = viewerKey(c.key, c.modifiers, c.repeat);
        EXPECT_EQ(key.taken, c.taken);
        EXPECT_EQ(key.action, c.action);
    }
}

// The pad reaches the same actions as Left, Right, Space, Page Up and Page Down do on the
// keyboard.
TEST(ViewerKeys, PadButtons) {
    EXPECT_EQ(viewerPadAction(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Back);
    EXPECT_EQ(viewerPadAction(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Forward);
    EXPECT_EQ(viewerPadAction(SDL_CONTROLLER_BUTTON_A), PlayPause);
    EXPECT_EQ(viewerPadAction(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), PreviousRound);
    EXPECT_EQ(viewerPadAction(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), NextRound);
    // Buttons without a viewer action must give no value, not a default action.
    for (const SDL_GameControllerButton other :
         {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_START}) {
        EXPECT_EQ(viewerPadAction(other), std::nullopt) << other;
    }
}

TEST(ReplaySound, SamplesAreScaledByTheVolume) {
    struct Case {
        std::int16_t sample;
        int percent;
        std::int16_t scaled;
    };
    // Halves round away from zero on both sides: 3 at 50 % is 1.5 and gives 2, -3 gives -2.
    // Likewise 32767 at 10 % is 3276.7 and gives 3277. The percentage itself is held to 0 to 100:
    // 1000 at 150 stays 1000, although 1500 would fit the sample type, and at -5 it gives 0 rather
    // than an inverted sample. Both ends of the 16-bit range must come through 100 % unchanged.
    const Case cases[] = {
        {1000, 100, 1000},   {1000, 0, 0},      {1000, 50, 500},     {-1000, 50, -500},
        {3, 50, 2},          {-3, 50, -2},      {32767, 100, 32767}, {-32768, 100, -32768},
        {-32768, 10, -3277}, {32767, 10, 3277}, {1000, 150, 1000},   {1000, -5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledSample(c.sample, c.percent), c.scaled) << c.sample << " at " << c.percent;
    }
}

}  // namespace
}  // namespace plix::desktop
