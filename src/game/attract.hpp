// The attract countdown and the level choice.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// 2500 passes that poll the keyboard and bounce the title, with a falling
// scale in the last 400. Returns when a level is chosen or, with the demo
// flag set, when the countdown ran out; Esc ends the program.
void runAttractCountdown(GameState& state, Machine& machine);

// The tail of the level choice, also entered by level-up with the level digit
// already raised: a lower-case level letter turns the sound off; a level digit
// sets the wall height. Returns whether a level was chosen.
bool enterLevel(GameState& state);

}  // namespace plix
