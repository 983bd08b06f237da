/*
 * Turns controller buttons and the left stick's leaning into PC keys through a table with one slot
 * per pad button. An SDL button is first reduced to a PadButton, whose slot then gives the key, if
 * it holds one. The stick shares the d-pad's left and right slots, so rebinding those changes the
 * stick too. Each controller's last stick side is kept between readings, so that only a change of
 * side presses a key.
 */
#include "hosts/desktop/gamepad.hpp"

#include "shared/quoted.hpp"

namespace plix::desktop {

namespace {

// The enum value is the slot in keys_, which has ten; a value of 10 or more would index past its
// end.
std::size_t indexOf(PadButton button) {
    return static_cast<std::size_t>(button);
}

struct NamedButton {
    PadButton button;
    std::string_view name;
};

// Every pad button with its setting's name; those of the default table
// carry the table's names.
constexpr std::array kButtonNames{
    NamedButton{PadButton::DpadLeft, "dpad_left"},
    NamedButton{PadButton::DpadRight, "dpad_right"},
    NamedButton{PadButton::LeftShoulder, "left_shoulder"},
    NamedButton{PadButton::RightShoulder, "right_shoulder"},
    NamedButton{PadButton::South, "south"},
    NamedButton{PadButton::East, "east"},
    NamedButton{PadButton::West, "west"},
    NamedButton{PadButton::North, "north"},
    NamedButton{PadButton::Start, "start"},
    NamedButton{PadButton::Back, "back"},
};

}  // namespace

std::optional<PadButton> padButtonOf(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        // SDL names the face buttons by their place on an Xbox pad.
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        default:
            return std::nullopt;
    }
}

std::optional<PadButton> padButtonByName(std::string_view name) {
    for (const NamedButton& named : kButtonNames) {
        if (named.name == name) return named.button;
    }
    return std::nullopt;
}

std::optional<std::string_view> padButtonName(SDL_GameControllerButton button) {
    const std::optional<PadButton> pad = padButtonOf(button);
    if (!pad) return std::nullopt;
    for (const NamedButton& named : kButtonNames) {
        if (named.button == *pad) return named.name;
    }
    // Every button padButtonOf returns has a row above; one added there without a row would end
    // here.
    return std::nullopt;
}

std::optional<std::string> PadKeys::rebind(
    const std::vector<std::pair<std::string, Key>>& bindings) {
    auto made = make(bindings);
    // A failed make returns before keys_ is touched, which keeps the old mapping.
    if (auto* problem = std::get_if<std::string>(&made)) return std::move(*problem);
    // Only the table is taken over; replacing sides_ as well would let a stick already leaning
    // press again.
    keys_ = std::get<PadKeys>(made).keys_;
    return std::nullopt;
}

std::variant<PadKeys, std::string> PadKeys::make(
    const std::vector<std::pair<std::string, Key>>& bindings) {
    PadKeys pad;
    for (const PadBinding& binding : kDefaultPadBindings) {
        pad.keys_[indexOf(binding.button)] = binding.key;
    }
    // Bindings overwrite the defaults, and a later one for the same button wins.
    for (const auto& [name, key] : bindings) {
        const std::optional<PadButton> button = padButtonByName(name);
        if (!button) {
            // The names are written out by hand, so a change to kButtonNames must be repeated
            // here.
            return "--pad: " + quoted(name) +
                   " is not a pad button (dpad_left, dpad_right, left_shoulder, right_shoulder, "
                   "south, east, west, north, start, back)";
        }
        pad.keys_[indexOf(*button)] = key;
    }
    return pad;
}

std::optional<Key> PadKeys::keyOf(PadButton button) const {
    return keys_[indexOf(button)];
}

std::optional<Key> PadKeys::buttonDown(SDL_GameControllerButton button) const {
    const std::optional<PadButton> pad = padButtonOf(button);
    return pad ? keyOf(*pad) : std::nullopt;
}

std::optional<Key> PadKeys::stickMoved(SDL_JoystickID pad, int value) {
    constexpr int kFullTravel = 32767;
    const int limit = static_cast<int>(kStickDeadZone * kFullTravel);
    // Both limits count as leaning: with a dead zone of 0.5, say, limit is 16383, so 16383 is
    // right and 16382 is centre.
    const int side = value <= -limit ? -1 : value >= limit ? 1 : 0;
    auto known = sides_.begin();
    while (known != sides_.end() && known->first != pad) ++known;
    if (known == sides_.end()) {
        sides_.emplace_back(pad, 0);
        // Growing the vector may move its elements, so the iterator is taken afresh.
        known = sides_.end() - 1;
    }
    const int before = known->second;
    // Stored before the return below, so that coming back to centre arms the next lean. Sides 0,
    // 1, 1, 0, -1 press nothing, right, nothing, nothing, left.
    known->second = side;
    if (side == before || side == 0) return std::nullopt;
    return keyOf(side < 0 ? PadButton::DpadLeft : PadButton::DpadRight);
}

void PadKeys::forget(SDL_JoystickID pad) {
    std::erase_if(sides_, [pad](const auto& known) { return known.first == pad; });
}

}  // namespace plix::desktop
