// The pad's buttons as PC keys, through SDL's own game-controller layer: a
// virtual controller (SDL's virtual joystick driver) pressed as a player would.
#include "hosts/desktop/gamepad.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plix::desktop {
namespace {

// PadKeys::make gives either the PadKeys or an error string. A helper that returns a value can't
// use ASSERT, so after a failed EXPECT the std::get throws and the test ends there instead of
// running on without a mapping.
PadKeys padKeys(const std::vector<std::pair<std::string, Key>>& bindings = {}) {
    auto made = PadKeys::make(bindings);
    EXPECT_TRUE(std::holds_alternative<PadKeys>(made));
    return std::get<PadKeys>(std::move(made));
}

// A controller that SDL's mapping database knows, plugged in for the test.
class VirtualPad {
  public:
    // Each step returns early on failure and leaves the members after it at their defaults.
    // ready() is then false and the destructor undoes only what was done, so a test must assert
    // ready() before it presses anything.
    VirtualPad() {
        // SDL can withhold controller input from a program without keyboard focus, and this test
        // opens no window to hold it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!started_) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The full axis and button counts let press() and lean() pass the controller enumerators
        // straight on as raw joystick indexes.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0) return;
        pad_ = SDL_GameControllerOpen(index_);
        joystick_ = SDL_GameControllerGetJoystick(pad_);
        id_ = SDL_JoystickInstanceID(joystick_);
        // Attaching and opening queue events of their own; they are emptied out so that the first
        // take() sees only what a test did.
        drain();
    }
    // Undone in reverse order, the controller closed before its device goes. joystick_ belongs to
    // pad_ and is not closed by itself.
    ~VirtualPad() {
        if (pad_ != nullptr) SDL_GameControllerClose(pad_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool ready() const { return pad_ != nullptr; }
    SDL_JoystickID id() const { return id_; }

    // Presses and releases `button`: the keys its events press.
    std::vector<Key> press(SDL_GameControllerButton button, PadKeys& keys) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
        std::vector<Key> pressed = take(keys);
        // The release is polled too, so a key given on release would show up as a second entry in
        // the result.
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
        const std::vector<Key> released = take(keys);
        pressed.insert(pressed.end(), released.begin(), released.end());
        return pressed;
    }
    // The stick stays where it is put, so successive calls form one continuous movement and the
    // outcome depends on the calls before.
    std::vector<Key> lean(Sint16 value, PadKeys& keys) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, value);
        return take(keys);
    }

  private:
    void drain() {
        SDL_GameControllerUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
    }
    // The controller events that came, as the window takes them.
    std::vector<Key> take(PadKeys& keys) {
        // Setting a virtual button or axis only stores its state; this update turns the change
        // into queued events.
        SDL_GameControllerUpdate();
        std::vector<Key> pressed;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // Empty again for each event, so button releases, other axes and device events add
            // nothing.
            std::optional<Key> key;
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                key = keys.buttonDown(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            } else if (event.type == SDL_CONTROLLERAXISMOTION &&
                       event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                key = keys.stickMoved(event.caxis.which, event.caxis.value);
            }
            if (key) pressed.push_back(*key);
        }
        return pressed;
    }

    bool started_ = false;
    // SDL device indexes start at 0, so -1 means nothing was attached.
    int index_ = -1;
    SDL_GameController* pad_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

const Key kIns = Key::extended(scan::kIns);
const Key kDel = Key::extended(scan::kDel);

TEST(Gamepad, EachButtonPressesItsPcKeyOnce) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    // One PadKeys serves all the cases, so a press that left something behind would upset the next
    // one.
    PadKeys keys = padKeys();
    struct Case {
        SDL_GameControllerButton button;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kIns}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kDel}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {kIns}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {kDel}},
        {SDL_CONTROLLER_BUTTON_A, {Key::character(' ')}},
        {SDL_CONTROLLER_BUTTON_X, {Key::extended(scan::kF10)}},
        {SDL_CONTROLLER_BUTTON_Y, {Key::extended(scan::kF9)}},
        {SDL_CONTROLLER_BUTTON_START, {Key::character('2')}},
        {SDL_CONTROLLER_BUTTON_BACK, {Key::character(27)}},
        // No key of their own.
        {SDL_CONTROLLER_BUTTON_B, {}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pad.press(c.button, keys), c.keys)
            << SDL_GameControllerGetStringForButton(c.button);
    }
}

TEST(Gamepad, TheLeftStickIsTheDpadPastItsDeadZone) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    PadKeys keys = padKeys();
    struct Step {
        Sint16 value;
        std::vector<Key> keys;
    };
    // The order matters, as each step starts from the lean the last one left. -20000 presses Ins
    // and -32768 adds nothing; -10000 ends that lean, so -30000 presses Ins again. The jump to
    // 32767 gives Del without a stop at the centre.
    const Step steps[] = {
        {8000, {}},        // a resting stick's drift
        {-16000, {}},      // not yet half way
        {-20000, {kIns}},  // leant left
        {-32768, {}},      // still the same lean
        {-10000, {}},      // back inside
        {-30000, {kIns}},  // a second lean
        {32767, {kDel}},   // straight across to the right
        {0, {}},
    };
    for (const Step& step : steps) EXPECT_EQ(pad.lean(step.value, keys), step.keys) << step.value;
}

TEST(Gamepad, TheMappingIsASetting) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    // "east" gives B a key where the default has none, while "south" and "dpad_left" replace the
    // defaults of A and the d-pad's left.
    PadKeys keys = padKeys(
        {{"east", Key::character(13)}, {"south", Key::character('1')}, {"dpad_left", kDel}});
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_B, keys), std::vector<Key>{Key::character(13)});
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_A, keys), std::vector<Key>{Key::character('1')});
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys), std::vector<Key>{kDel});
    // The stick leans as the d-pad, so as it is mapped.
    EXPECT_EQ(pad.lean(-30000, keys), std::vector<Key>{kDel});

    auto bad = PadKeys::make({{"select", kIns}});
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    // Only the first 33 characters are compared, enough to show that the message names the option
    // and the rejected word; the rest may change freely.
    EXPECT_EQ(std::get<std::string>(bad).substr(0, 33), "--pad: 'select' is not a pad butt");
}

TEST(Gamepad, EveryButtonOfTheDefaultTableIsKnownByItsName) {
    // If two rows shared a name but not a button, the lookup could match only one of them and the
    // other would fail here.
    for (const PadBinding& binding : kDefaultPadBindings) {
        EXPECT_EQ(padButtonByName(binding.name), binding.button) << binding.name;
    }
}

// The menu's new mapping: from the next press on, a bad one refused with
// the mapping kept, and a stick leant as it changes presses nothing until it
// leans anew.
TEST(Gamepad, ANewMappingActsFromTheNextPress) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    PadKeys keys = padKeys();
    EXPECT_EQ(pad.lean(-30000, keys), std::vector<Key>{kIns});
    EXPECT_EQ(keys.rebind({{"dpad_left", kDel}, {"east", Key::character(13)}}), std::nullopt);
    EXPECT_EQ(pad.lean(-32000, keys), std::vector<Key>{});
    EXPECT_EQ(pad.lean(0, keys), std::vector<Key>{});
    EXPECT_EQ(pad.lean(-30000, keys), std::vector<Key>{kDel});
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_B, keys), std::vector<Key>{Key::character(13)});
    // The rest of the default mapping stays.
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_A, keys), std::vector<Key>{Key::character(' ')});

    const std::optional<std::string> bad = keys.rebind({{"select", kIns}});
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->substr(0, 33), "--pad: 'select' is not a pad butt");
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_B, keys), std::vector<Key>{Key::character(13)});
    // Back to the defaults.
    EXPECT_EQ(keys.rebind({}), std::nullopt);
    EXPECT_EQ(pad.press(SDL_CONTROLLER_BUTTON_B, keys), std::vector<Key>{});
}

// The name the menu writes for a button pressed reads back to its button;
// the buttons the game has no use for have none.
TEST(Gamepad, AButtonsNameReadsBackToItsButton) {
    const struct {
        SDL_GameControllerButton button;
        const char* name;  // null: none
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "south"},
        {SDL_CONTROLLER_BUTTON_B, "east"},
        {SDL_CONTROLLER_BUTTON_X, "west"},
        {SDL_CONTROLLER_BUTTON_Y, "north"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "dpad_left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "dpad_right"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "left_shoulder"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "right_shoulder"},
        {SDL_CONTROLLER_BUTTON_START, "start"},
        {SDL_CONTROLLER_BUTTON_BACK, "back"},
        {SDL_CONTROLLER_BUTTON_GUIDE, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, nullptr},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> name = padButtonName(c.button);
        if (c.name == nullptr) {
            EXPECT_EQ(name, std::nullopt) << c.button;
            continue;
        }
        ASSERT_TRUE(name.has_value()) << c.name;
        EXPECT_EQ(*name, c.name);
        EXPECT_EQ(padButtonByName(*name), padButtonOf(c.button));
    }
}

}  // namespace
}  // namespace plix::desktop
