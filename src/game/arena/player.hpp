// Player control: the player racer's steps under keyboard control.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// The player racer's step: reads at most one key and acts on it (turn, or
// wall speed, each with its cue), then moves half a cell at normal wall
// speed or a whole cell at fast wall speed. Returns true on a crash.
bool playerStep(GameState& state, Machine& machine);

// The second half of a cell begun by the step before: tests the cell entered,
// draws its last wall column and marks it. Returns true on a crash.
bool playerSecondHalfStep(GameState& state, Machine& machine);

}  // namespace plix
