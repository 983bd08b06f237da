#include "hosts/web/web_pad.hpp"

#include <array>

#include "hosts/web/web_keys.hpp"

namespace plix::web {

namespace {

struct StandardButton {
    int index;  // in Gamepad.buttons of the standard layout
    PadButton button;
    std::string_view name;  // as --pad names it
};

// The browser's standard gamepad layout: 0-3 the face buttons (bottom,
// right, left, top), 4 and 5 the shoulder buttons, 8 Back or Select, 9
// Start, 14 and 15 the d-pad's left and right.
constexpr std::array kStandardButtons{
    StandardButton{0, PadButton::South, "south"},
    StandardButton{1, PadButton::East, "east"},
    StandardButton{2, PadButton::West, "west"},
    StandardButton{3, PadButton::North, "north"},
    StandardButton{4, PadButton::LeftShoulder, "left_shoulder"},
    StandardButton{5, PadButton::RightShoulder, "right_shoulder"},
    StandardButton{8, PadButton::Back, "back"},
    StandardButton{9, PadButton::Start, "start"},
    StandardButton{14, PadButton::DpadLeft, "dpad_left"},
    StandardButton{15, PadButton::DpadRight, "dpad_right"},
};

static_assert(
    [] {
        for (const StandardButton& standard : kStandardButtons) {
            for (const PadBinding& binding : kDefaultPadBindings) {
                if (binding.button == standard.button && binding.name != standard.name)
                    return false;
            }
        }
        return true;
    }(),
    "the standard layout names each button as the default mapping does");

// The index of `button` in the standard layout.
constexpr int indexOf(PadButton button) {
    for (const StandardButton& standard : kStandardButtons) {
        if (standard.button == button) return standard.index;
    }
    return -1;
}

}  // namespace

std::optional<PadButton> padButtonAt(int index) {
    for (const StandardButton& standard : kStandardButtons) {
        if (standard.index == index) return standard.button;
    }
    return std::nullopt;
}

std::string_view padButtonName(int index) {
    for (const StandardButton& standard : kStandardButtons) {
        if (standard.index == index) return standard.name;
    }
    return {};
}

std::int32_t padKeyDown(int index, std::string_view bindings) {
    const std::optional<PadButton> button = padButtonAt(index);
    if (!button) return -1;
    std::optional<Key> key = boundKey(bindings, padButtonName(index));
    if (!key) key = defaultPadKey(*button);
    if (!key) return -1;
    // A bound key the game does not read is still pressed, as on the desktop.
    return encodeKeyDown(WebKeyDown{WebKeyDown::Kind::Press, *key, true});
}

int padStickButton(double x) {
    if (x <= -kStickDeadZone) return indexOf(PadButton::DpadLeft);
    if (x >= kStickDeadZone) return indexOf(PadButton::DpadRight);
    return -1;
}

}  // namespace plix::web
