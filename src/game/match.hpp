// Matches: rounds 1 to 4 of a level, the waits between rounds, level-up and
// the two end messages.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// Plays matches from the level the countdown chose, through every level-up,
// until a wait asks for a restart (then it returns); Esc in a wait ends the
// program.
void playMatches(GameState& state, Machine& machine);

}  // namespace plix
