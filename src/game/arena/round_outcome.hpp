// The round outcome: what a crash does to the scores and streaks, and
// whether the round goes on.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

enum class CrashResult { RoundGoesOn, RoundWon, RoundLost };

// A racer moved by the computer driver crashed: racer 0 is the player racer
// in demo mode, which loses the round; a computer racer stops, and the round
// is won when it was the last one running.
CrashResult computerRacerCrashed(GameState& state, Machine& machine, int racer);

// The player racer crashed: the round is lost.
void playerRacerCrashed(GameState& state, Machine& machine);

}  // namespace plix
