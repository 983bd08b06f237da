#include "game/program.hpp"

#include "game/game.hpp"
#include "game/game_state.hpp"

namespace plix {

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
        return {RunOutcome::Ended, {}};
    } catch (const FatalError& error) {
        machine.fatalStop(error);
        return {RunOutcome::Fatal, error};
    } catch (const RunStop& stop) {
        if (stop.idle) machine.trace("idle");
        return {RunOutcome::Stopped, {}};
    }
    return {RunOutcome::Ended, {}};
}

}  // namespace plix
