// Matches: rounds 1 to 4 of a level, the waits between rounds, level-up and
// the two end messages.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// Match setup: a cleared screen, the arena's size, the music setup string,
// the score panel, the grid's rim, and round 0, which the first round raises.
void setUpMatch(GameState& state, Machine& machine);

// Plays matches from the level the countdown chose, through every level-up,
// until a wait asks for a restart (then it returns); Esc in a wait ends the
// program.
void playMatches(GameState& state, Machine& machine);

}  // namespace plix
