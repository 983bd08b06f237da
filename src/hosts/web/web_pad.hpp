// A browser gamepad as the PC keys the game reads: the buttons of the
// browser's standard gamepad layout, by their index in Gamepad.buttons,
// through the one table the window uses too (shared/gamepad_map.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/gamepad_map.hpp"

namespace plix::web {

// The button at `index` of a standard-layout gamepad, if the mapping names it.
std::optional<PadButton> padButtonAt(int index);

// The setting's name for the button at `index` ("south"), as --pad names
// it; empty for a button the mapping does not name.
std::string_view padButtonName(int index);

// What pressing the button at `index` sends, encoded as encodeKeyDown does
// (web_keys.hpp), or -1 for a button that presses no key. `bindings`: the
// player's pad bindings, BUTTON=PCKEY lines as the --pad setting's values
// ('\n' between them), the last for a button winning over the mapping.
std::int32_t padKeyDown(int index, std::string_view bindings = {});

// The d-pad button the left stick's horizontal lean `x` (-1 full left, +1
// full right) stands for, past the dead zone; as an index of padButtonAt,
// or -1 while the stick rests.
int padStickButton(double x);

}  // namespace plix::web
