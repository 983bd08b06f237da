// The program from its first start-up to its end, on a given machine.
#pragma once

#include "machine/fatal.hpp"
#include "machine/machine.hpp"

namespace plix {

struct GameState;

enum class RunOutcome {
    Ended,    // End program: the caller takes its screenshot, then the screen goes to text mode
    Fatal,    // fatal error stop or break: message on the screen, exit status 1
    Stopped,  // a host stopped the run (RunStop): exit status 0
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Ended;
    FatalError fatal;  // for RunOutcome::Fatal
};

// Runs start-up, the title screen, the attract countdown, matches and
// restarts until the program ends, a fatal error stops it or the host
// stops the run. Every trace event of the run goes out through the machine.
RunResult runProgram(Machine& machine);
// The same on a game state the caller owns (and may inspect from its host).
RunResult runProgram(Machine& machine, GameState& state);

}  // namespace plix
