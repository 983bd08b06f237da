/*
 * Drives play as two nested loops: the outer one sets up a match, the inner one plays a round,
 * reports its end to the machine and picks what comes next. That choice rests on the round's
 * result and on the streaks, round number and demo flag held in the shared game state. Every
 * return from the loops hands control back to the caller, which is how a restart is requested.
 */
#include "game/match.hpp"

#include "game/arena/frame_loop.hpp"
#include "game/arena/keys.hpp"
#include "game/arena/round_setup.hpp"
#include "game/arena/score_panel.hpp"
#include "game/attract.hpp"
#include "machine/text.hpp"

namespace plix {

namespace {

enum class AfterWait { Continue, Restart };

RoundEnd playRound(GameState& state, Machine& machine) {
    setUpRound(state, machine);
    return state.demoFlag == 1 ? runDemoFrameLoop(state, machine) : runFrameLoop(state, machine);
}

bool isBlank(const std::string& key) {
    return sameText(key, character(keycode::kSpace));
}

bool isEscape(const std::string& key) {
    return sameText(key, character(keycode::kEscape));
}

// Waits for the space bar (normal play) or takes the first waiting key (demo:
// a blank restarts, anything else or nothing goes on).
AfterWait waitAtEndOfRound(GameState& state, Machine& machine) {
    for (;;) {
        const std::string key = machine.readKey();
        if (isEscape(key)) machine.endProgram();
        const bool blank = isBlank(key);
        // With demoFlag 0, a blank leaves the loop and any other key, or none, keeps waiting. With
        // demoFlag 1, an empty key leaves at once, so the demo does not block here, while a blank
        // falls through to the restart.
        if ((blank && state.demoFlag == 0) || (!blank && state.demoFlag == 1)) break;
        if (blank) return AfterWait::Restart;
        if (key.empty()) machine.keyWaitFoundNothing();
    }
    discardWaitingKeys(machine);
    return AfterWait::Continue;
}

// After a final message: the space bar (or, in demo mode, anything) restarts.
void waitAtEndOfMatch(GameState& state, Machine& machine) {
    for (;;) {
        const std::string key = machine.readKey();
        // Esc is tested before the demo's exit, so in demo mode it ends the program instead of
        // restarting.
        if (isEscape(key)) machine.endProgram();
        if (isBlank(key) || state.demoFlag == 1) return;
        if (key.empty()) machine.keyWaitFoundNothing();
    }
}

void writeFinalMessage(Machine& machine, const char* message) {
    machine.screen.placeCursor(24, 1);
    machine.screen.writeText(message, TextEnding::None);
}

}  // namespace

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

void playMatches(GameState& state, Machine& machine) {
    machine.gameStarted(state.demoFlag == 1);
    for (;;) {
        setUpMatch(state, machine);
        ++state.round;
        for (;;) {
            const RoundEnd end = playRound(state, machine);
            machine.roundEnded(end == RoundEnd::Won);
            // The loss streak is looked at only after a lost round, before the wait, so the third
            // loss in a row gets no ordinary end-of-round wait.
            if (end == RoundEnd::Lost && state.lossStreak >= 3) {
                writeFinalMessage(machine, "SORRY, YOU'VE LOST THREE TIMES IN A ROW");
                waitAtEndOfMatch(state, machine);
                return;
            }
            state.crashCount = 0;
            state.grid.clearInterior();
            if (waitAtEndOfRound(state, machine) == AfterWait::Restart) return;

            // In normal play the round number moves on only at a win streak of 2 or more; a demo
            // moves on whatever the result.
            if (state.winStreak < 2 && state.demoFlag == 0) continue;  // same round again
            // With a maximum of 4, rounds 1 to 3 step to the next one, and round 4 falls through
            // to the level change.
            if (state.round < state.roundMaximum) {
                ++state.round;
                continue;
            }
            // The new level is stored before the test, so after the last level the state keeps one
            // beyond it, and enterLevel is skipped.
            state.level = state.level.next();
            if (state.level.isBeyondLast()) {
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
