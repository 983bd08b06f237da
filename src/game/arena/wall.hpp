// Draw wall column: the one drawing operation of every racer wall.
#pragma once

#include "game/game_state.hpp"
#include "machine/screen.hpp"

namespace plix {

// Raises racer k's wall column at its screen x and wall-top y in `colour`,
// hiding whatever part of it stands behind a nearer wall. The only depth
// information is the screen itself: colour 3 marks the top edge of a wall,
// so the column's body stops just above the first colour-3 pixel below its
// own top. Inline: a frame raises a dozen columns or more, each little more
// than the call.
inline void drawWallColumn(const GameState& state, Screen& screen, int racer, int colour) {
    const int x = state.racers[racer].screenX;
    const int top = state.racers[racer].wallTopY;
    const int bottom = top + state.wallHeight;
    // Read pixel down the column to the first pixel of colour 3, the body
    // above it, the top pixel; at normal wall speed a cut column reads on to
    // the bottom, so that a step costs about the same whether or not its wall
    // is hidden.
    screen.drawWallColumn(x, top, bottom, colour, state.slowWallFlag == 1);
}

}  // namespace plix
