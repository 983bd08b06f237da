// What a game controller's buttons press on the PC keyboard: one table for
// the window and the browser, so a pad plays the same everywhere. The
// buttons are named by their place on a standard pad (the layout both SDL's
// game controllers and the browser's standard gamepad mapping use), not by
// any one maker's labels.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "machine/keyboard.hpp"

namespace plix {

enum class PadButton {
    DpadLeft,
    DpadRight,
    LeftShoulder,
    RightShoulder,
    South,  // the bottom face button
    East,   // the right face button
    West,   // the left face button
    North,  // the top face button
    Start,
    Back,  // Back or Select
};

struct PadBinding {
    PadButton button;
    // The setting's name for the button.
    std::string_view name;
    Key key;
};

// Left turns (Ins), right turns (Del), South is the space bar, Start is "2"
// (Average with sound on the title screen; the game ignores it elsewhere),
// West and North change the wall speed (F10, F9), Back is Esc. East has no
// key of its own by default.
inline constexpr std::array kDefaultPadBindings{
    PadBinding{PadButton::DpadLeft, "dpad_left", Key::extended(scan::kIns)},
    PadBinding{PadButton::DpadRight, "dpad_right", Key::extended(scan::kDel)},
    PadBinding{PadButton::LeftShoulder, "left_shoulder", Key::extended(scan::kIns)},
    PadBinding{PadButton::RightShoulder, "right_shoulder", Key::extended(scan::kDel)},
    PadBinding{PadButton::South, "south", Key::character(' ')},
    PadBinding{PadButton::West, "west", Key::extended(scan::kF10)},
    PadBinding{PadButton::North, "north", Key::extended(scan::kF9)},
    PadBinding{PadButton::Start, "start", Key::character('2')},
    PadBinding{PadButton::Back, "back", Key::character(27)},
};

// The key a button presses under the default mapping, if any.
constexpr std::optional<Key> defaultPadKey(PadButton button) {
    for (const PadBinding& binding : kDefaultPadBindings) {
        if (binding.button == button) return binding.key;
    }
    return std::nullopt;
}

// How far the left stick must lean, of its full travel, before it counts as
// the d-pad: a resting stick never turns the racer.
inline constexpr double kStickDeadZone = 0.5;

}  // namespace plix
