#include "game/arena/wall.hpp"

namespace plix {

void drawWallColumn(const GameState& state, Screen& screen, int racer, int colour) {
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
