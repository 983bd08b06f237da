#include "game/match.hpp"

#include "game/arena/frame_loop.hpp"
#include "game/arena/round_setup.hpp"
#include "game/attract.hpp"
#include "game/score_panel.hpp"
#include "machine/text.hpp"

namespace plix {

namespace {

constexpr int kEscape = 27;

enum class AfterWait { Continue, Restart };

void setUpMatch(GameState& state, Machine& machine) {
    machine.screen.clear();
    state.arenaWidth = 216;
    state.arenaDepth = 100;
    machine.play(state.soundTable[kMusicSetup]);
    showPlayerScore(state, machine.screen);
    showComputerScore(state, machine.screen);
    state.grid.setRim();
    state.roundMaximum = 4;
    state.round = 0;
}

RoundEnd playRound(GameState& state, Machine& machine) {
    setUpRound(state, machine);
    return state.demoFlag == 1 ? runDemoFrameLoop(state, machine) : runFrameLoop(state, machine);
}

bool isBlank(const std::string& key) {
    return sameText(key, " ");
}

// Waits for the space bar (normal play) or takes the first waiting key (demo:
// a blank restarts, anything else or nothing goes on).
AfterWait waitAtEndOfRound(GameState& state, Machine& machine) {
    for (;;) {
        const std::string key = machine.readKey();
        if (sameText(key, character(kEscape))) machine.endProgram();
        const bool blank = isBlank(key);
        if ((blank && state.demoFlag == 0) || (!blank && state.demoFlag == 1)) break;
        if (blank) return AfterWait::Restart;
        if (key.empty()) machine.keyWaitFoundNothing();
    }
    while (!machine.readKey().empty()) {
    }
    return AfterWait::Continue;
}

// After a final message: the space bar (or, in demo mode, anything) restarts.
void waitAtEndOfMatch(GameState& state, Machine& machine) {
    for (;;) {
        const std::string key = machine.readKey();
        if (sameText(key, character(kEscape))) machine.endProgram();
        if (isBlank(key) || state.demoFlag == 1) return;
        if (key.empty()) machine.keyWaitFoundNothing();
    }
}

void writeFinalMessage(Machine& machine, const char* message) {
    machine.screen.placeCursor(24, 1);
    machine.screen.writeText(message, TextEnding::None);
}

}  // namespace

void playMatches(GameState& state, Machine& machine) {
    for (;;) {
        setUpMatch(state, machine);
        ++state.round;
        for (;;) {
            const RoundEnd end = playRound(state, machine);
            if (end == RoundEnd::Lost && state.lossStreak >= 3) {
                writeFinalMessage(machine, "SORRY, YOU'VE LOST THREE TIMES IN A ROW");
                waitAtEndOfMatch(state, machine);
                return;
            }
            state.crashCount = 0;
            state.grid.clearInterior();
            if (waitAtEndOfRound(state, machine) == AfterWait::Restart) return;

            if (state.winStreak < 2 && state.demoFlag == 0) continue;  // same round again
            if (state.round < state.roundMaximum) {
                ++state.round;
                continue;
            }
            ++state.levelDigit;
            if (state.levelDigit >= 52) {
                writeFinalMessage(machine, "AMAZING !!  YOU'VE BEATEN THE COMPUTER!");
                waitAtEndOfMatch(state, machine);
                return;
            }
            enterLevel(state);
            break;  // next match at the new level
        }
    }
}

}  // namespace plix
