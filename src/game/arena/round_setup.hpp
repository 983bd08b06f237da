// Round setup: places the racers on their start cells, reseeds the random
// source from the clock, draws the empty arena in its oblique view and raises
// the computers' first wall column.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// Everything before the frame loop starts; the caller then runs the frame
// loop of the mode (normal or demo).
void setUpRound(GameState& state, Machine& machine);

// The arena of the round: back, side and front walls, floor lines and the
// top outline, drawn line by line in a fixed order over whatever was there.
void drawArena(const GameState& state, Screen& screen);

}  // namespace plix
