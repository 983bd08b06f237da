#include "game/arena/wall.hpp"

namespace plix {

void drawWallColumn(const GameState& state, Screen& screen, int racer, int colour) {
    const int x = state.racers[racer].screenX;
    const int top = state.racers[racer].wallTopY;
    const int bottom = top + state.wallHeight;
    const int first = top + 1;

    const int cutRow = screen.findInColumn(x, first, bottom, 3);

    if (cutRow > bottom) {
        screen.drawLine(x, first, x, bottom, colour);
        screen.setPixel(x, top, kDefaultColour);
        return;
    }
    // At normal wall speed a cut column reads on to the bottom, so that a
    // step costs about the same whether or not its wall is hidden.
    if (state.slowWallFlag == 1) {
        screen.chargePixelReads(bottom - cutRow + 2);
    }
    if (cutRow > first) screen.drawLine(x, first, x, cutRow - 1, colour);
    screen.setPixel(x, top, kDefaultColour);
}

}  // namespace plix
