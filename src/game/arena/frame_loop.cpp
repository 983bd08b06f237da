#include "game/arena/frame_loop.hpp"

#include <optional>

#include "game/arena/computer.hpp"
#include "game/arena/player.hpp"
#include "game/arena/round_outcome.hpp"

namespace plix {

namespace {

// The frame tone ends a pass of the frame loop.
void playFrameTone(GameState& state, Machine& machine) {
    machine.play(state.soundTable[state.toneIndex]);
    machine.frameEnded();
}

// Drives computer racer k; a crash goes to the round outcome. Returns the
// end of the round when the crash decided it.
std::optional<RoundEnd> moveComputerRacer(GameState& state, Machine& machine, int k) {
    if (!driveRacer(state, machine)) return std::nullopt;
    switch (computerRacerCrashed(state, machine, k)) {
        case CrashResult::RoundGoesOn:
            return std::nullopt;
        case CrashResult::RoundWon:
            return RoundEnd::Won;
        case CrashResult::RoundLost:
            return RoundEnd::Lost;
    }
    return std::nullopt;
}

}  // namespace

RoundEnd runFrameLoop(GameState& state, Machine& machine) {
    for (;;) {
        for (int k = 1; k <= state.round; ++k) {
            state.currentRacer = static_cast<std::int16_t>(k);
            state.drawColour = state.racers[k].state;
            if (state.drawColour == 0) continue;
            // A computer racer that crashes while others run leaves the
            // player racer its step in this slot.
            if (const auto end = moveComputerRacer(state, machine, k)) return *end;
            state.playerWallColour = 2;
            const bool crashed = state.phaseFlag == 1 ? playerSecondHalfStep(state, machine)
                                                      : playerStep(state, machine);
            if (crashed) {
                playerRacerCrashed(state, machine);
                return RoundEnd::Lost;
            }
        }
        playFrameTone(state, machine);
    }
}

RoundEnd runDemoFrameLoop(GameState& state, Machine& machine) {
    for (;;) {
        for (int j = 1; j <= state.round; ++j) {
            state.currentRacer = static_cast<std::int16_t>(j);
            state.targetRacer = 0;
            state.drawColour = state.racers[j].state;
            if (state.drawColour == 0) continue;
            if (const auto end = moveComputerRacer(state, machine, j)) return *end;
            // The player racer chases the racer that moved just before it,
            // also one that has just crashed.
            state.targetRacer = static_cast<std::int16_t>(j);
            state.currentRacer = kPlayerRacer;
            bool crashed;
            if (state.racers[kPlayerRacer].columnStep != 0) {
                state.colourSum = 3;
                state.drawColour = 1;
                crashed = driveRacer(state, machine);
                if (!crashed) state.colourSum = 2;
            } else {
                state.colourSum = 2;
                state.drawColour = 1;
                crashed = driveRacer(state, machine);
            }
            if (crashed) {
                computerRacerCrashed(state, machine, kPlayerRacer);
                return RoundEnd::Lost;
            }
        }
        playFrameTone(state, machine);
    }
}

}  // namespace plix
