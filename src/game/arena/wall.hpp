// Draw wall column: the one drawing operation of every racer wall.
#pragma once

#include "game/game_state.hpp"
#include "machine/screen.hpp"

namespace plix {

// Raises racer k's wall column at its screen x and wall-top y in `colour`,
// hiding whatever part of it stands behind a nearer wall. The only depth
// information is the screen itself: colour 3 marks the top edge of a wall,
// so the column's body stops just above the first colour-3 pixel below its
// own top.
void drawWallColumn(const GameState& state, Screen& screen, int racer, int colour);

}  // namespace plix
