// The computer driver: moves one racer one grid cell, raises its wall, finds
// its crash, and decides whether it keeps its heading or turns.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// Drive racer: moves state.currentRacer toward state.targetRacer, starting
// its wall in state.drawColour and alternating by state.colourSum. Returns
// true when the racer ran into an occupied cell (the crash is traced; nothing
// more of the move happens).
bool driveRacer(GameState& state, Machine& machine);

// The heading choice alone, for a racer standing on its cell: turns a quarter
// turn toward the target's side if that side cell is free, else to the other
// side, else keeps the heading. Redraws the tone index.
void chooseHeading(GameState& state, Machine& machine, int racer, int target);

}  // namespace plix
