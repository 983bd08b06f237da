/*
 * Books each crash in the state's counts, scores and streaks, handing racer 0 to the lost-round
 * path before any computer-racer count changes.
 */
#include "game/arena/round_outcome.hpp"

#include "game/arena/score_panel.hpp"

namespace plix {

CrashResult computerRacerCrashed(GameState& state, Machine& machine, int racer) {
    if (racer == kPlayerRacer) {
        playerRacerCrashed(state, machine);
        return CrashResult::RoundLost;
    }
    state.racers[racer].state = kCrashed;
    ++state.crashCount;
    machine.play(state.soundTable[kComputerCrashCue]);
    // In round 3, crash counts 1 and 2 return here and 3 wins, provided the count began the round
    // at 0.
    if (state.crashCount != state.round) return CrashResult::RoundGoesOn;

    machine.play(roundWonCue(state.soundTable));
    ++state.winStreak;
    state.lossStreak = 0;
    ++state.playerScore;
    showPlayerScore(state, machine.screen);
    return CrashResult::RoundWon;
}

void playerRacerCrashed(GameState& state, Machine& machine) {
    machine.play(state.soundTable[kPlayerCrashCue]);
    state.winStreak = 0;
    ++state.computerScore;
    ++state.lossStreak;
    showComputerScore(state, machine.screen);
}

}  // namespace plix
