/*
 * Writes each score under its label at fixed text positions, straight from the state, so a score
 * must be raised before its half is shown.
 */
#include "game/arena/score_panel.hpp"

namespace plix {

void showPlayerScore(const GameState& state, Screen& screen) {
    screen.placeCursor(1, 3);
    screen.writeText("YOU  ", TextEnding::None);
    screen.placeCursor(2, 4);
    screen.writeNumber(state.playerScore);
}

void showComputerScore(const GameState& state, Screen& screen) {
    screen.placeCursor(24, 31);
    screen.writeText("COMPUTER", TextEnding::None);
    screen.placeCursor(25, 33);
    screen.writeNumber(state.computerScore);
}

}  // namespace plix
