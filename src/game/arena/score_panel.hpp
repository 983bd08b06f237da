// The score panel: "YOU  " and the player score at the top left, "COMPUTER"
// and the computer score at the bottom right. Match setup shows both halves,
// the round outcome the winner's half.
#pragma once

#include "game/game_state.hpp"
#include "machine/screen.hpp"

namespace plix {

void showPlayerScore(const GameState& state, Screen& screen);
void showComputerScore(const GameState& state, Screen& screen);

}  // namespace plix
