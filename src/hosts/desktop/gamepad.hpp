// Game controllers as the PC keyboard: SDL's game-controller layer (its
// mapping database, hot-plug) names each pad's buttons by their place, and
// the one table of shared/gamepad_map.hpp says which PC key each
// presses. The left stick leans as the d-pad, past a dead zone.
#pragma once

#include <SDL_gamecontroller.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"
#include "shared/gamepad_map.hpp"

namespace plix::desktop {

// The pad button at an SDL controller button; nothing for buttons the game
// has no use for (the sticks' clicks, the guide button, d-pad up and down).
std::optional<PadButton> padButtonOf(SDL_GameControllerButton button);
// A pad button by its setting's name ("south", "dpad_left").
std::optional<PadButton> padButtonByName(std::string_view name);
// The setting's name of the pad button at an SDL controller button, which
// padButtonByName reads back; nothing for a button the game has no use for.
std::optional<std::string_view> padButtonName(SDL_GameControllerButton button);

class PadKeys {
  public:
    // The default mapping, then `bindings` (button names and PC keys) in
    // order; fails with a line naming the first button it does not know.
    static std::variant<PadKeys, std::string> make(
        const std::vector<std::pair<std::string, Key>>& bindings);
    // The buttons pressing as `bindings` say from now on (the default
    // mapping, then the bindings), or the line naming the first button it
    // does not know, the mapping left as it was. A stick leaning as this
    // happens stays leant: it presses nothing until it leans anew.
    std::optional<std::string> rebind(const std::vector<std::pair<std::string, Key>>& bindings);

    // The PC key a button press presses, if any.
    std::optional<Key> buttonDown(SDL_GameControllerButton button) const;
    // The left stick's sideways axis of controller `pad` moved to `value`
    // (-32768 to 32767): the key of the d-pad side it leant into past the
    // dead zone, once per lean.
    std::optional<Key> stickMoved(SDL_JoystickID pad, int value);
    // A pad went away: its stick leans no more.
    void forget(SDL_JoystickID pad);

  private:
    PadKeys() = default;
    std::optional<Key> keyOf(PadButton button) const;

    std::array<std::optional<Key>, 10> keys_{};
    // Each pad's stick side now: -1 left, 0 inside the dead zone, 1 right.
    std::vector<std::pair<SDL_JoystickID, int>> sides_;
};

}  // namespace plix::desktop
