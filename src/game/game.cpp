#include "game/game.hpp"

#include "game/attract.hpp"
#include "game/game_state.hpp"
#include "game/match.hpp"
#include "game/title.hpp"

namespace plix {

namespace {

// Start-up: reset every value, graphics mode with palette 1 on black, a clear
// screen, then the title screen and the countdown. The random source is not
// reset, so a run after a restart continues its sequence.
void startUp(GameState& state, Machine& machine) {
    machine.trace({.kind = TraceKind::Start});
    // The reset: every value 0, both scores included, and every string empty.
    state = GameState{};
    machine.resetMusic();
    machine.screen.selectGraphicsMode(1);
    machine.screen.setColours(0, 1);
    machine.screen.clear();
    showTitleScreen(state, machine);
    runAttractCountdown(state, machine);
}

}  // namespace

[[noreturn]] void runGame(Machine& machine, GameState& state) {
    for (;;) {
        startUp(state, machine);
        playMatches(state, machine);  // returns to restart
    }
}

}  // namespace plix
