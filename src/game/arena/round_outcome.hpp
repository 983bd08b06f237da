// The round outcome: what a crash does to the scores and streaks, the half
// of the score panel it redraws, and whether the round goes on. The match
// flow then decides what follows a decided round.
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
