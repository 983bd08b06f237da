#include "hosts/web/web_pad.hpp"

#include <array>

#include "hosts/web/web_keys.hpp"

namespace plix::web {

namespace {

struct StandardButton {
    int index;  // in Gamepad.buttons of the standard layout
    PadButton button;
};

// The browser's standard gamepad layout: 0-3 the face buttons (bottom,
// right, left, top), 4 and 5 the shoulder buttons, 8 Back or Select, 9
// Start, 14 and 15 the d-pad's left and right.
constexpr std::array kStandardButtons{
    StandardButton{0, PadButton::South},        StandardButton{1, PadButton::East},
    StandardButton{2, PadButton::West},         StandardButton{3, PadButton::North},
    StandardButton{4, PadButton::LeftShoulder}, StandardButton{5, PadButton::RightShoulder},
    StandardButton{8, PadButton::Back},         StandardButton{9, PadButton::Start},
    StandardButton{14, PadButton::DpadLeft},    StandardButton{15, PadButton::DpadRight},
};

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

std::int32_t padKeyDown(int index) {
    const std::optional<PadButton> button = padButtonAt(index);
    if (!button) return -1;
    const std::optional<Key> key = defaultPadKey(*button);
    if (!key) return -1;
    // Every key of the mapping is one the game reads.
    return encodeKeyDown(WebKeyDown{WebKeyDown::Kind::Press, *key, true});
}

int padStickButton(double x) {
    if (x <= -kStickDeadZone) return indexOf(PadButton::DpadLeft);
    if (x >= kStickDeadZone) return indexOf(PadButton::DpadRight);
    return -1;
}

}  // namespace plix::web
