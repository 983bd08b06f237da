// The attract countdown and the level choice.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// 2500 passes that poll the keyboard and bounce the title, with a falling
// scale in the last 400. Returns when a level key chose a level (a letter
// turns the sound off) or, with the demo flag set and the demo level, when
// the countdown ran out; Esc ends the program.
void runAttractCountdown(GameState& state, Machine& machine);

// Level entry, the tail of the level choice, also entered by level-up with
// the next level already stored: sets the wall height of the state's level.
void enterLevel(GameState& state);

}  // namespace plix
