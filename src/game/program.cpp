#include "game/program.hpp"

#include "game/game.hpp"
#include "game/game_state.hpp"

namespace plix {

namespace {

// The end checkpoint goes to the machine's run observer with the scores.
RunResult finished(Machine& machine, const GameState& state, RunEnding ending, RunResult result) {
    machine.runFinished(ending, state.playerScore, state.computerScore);
    return result;
}

}  // namespace

RunResult runProgram(Machine& machine) {
    GameState state;
    return runProgram(machine, state);
}

RunResult runProgram(Machine& machine, GameState& state) {
    // The program starts in a cleared text mode; start-up switches to graphics.
    machine.screen.enterTextMode();
    try {
        runGame(machine, state);
    } catch (const ProgramEnd&) {
        machine.programEnded();
        return finished(machine, state, RunEnding::Ended, {RunOutcome::Ended, {}});
    } catch (const FatalError& error) {
        machine.fatalStop(error);
        return finished(machine, state, RunEnding::Fatal, {RunOutcome::Fatal, error});
    } catch (const RunStop& stop) {
        if (stop.idle) machine.trace({.kind = TraceKind::Idle});
        return finished(machine, state, stop.idle ? RunEnding::Idle : RunEnding::Stopped,
                        {RunOutcome::Stopped, {}});
    }
    return finished(machine, state, RunEnding::Ended, {RunOutcome::Ended, {}});
}

}  // namespace plix
