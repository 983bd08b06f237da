// The program from its first start-up to its end, on a given machine; and
// what a host's whole run of it came to.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A host's run as a whole: how the program ended, and what the host could
// not do around it (an input it could not read, an output it could not
// write, no display to open a window on), one line each. The exit status
// and the closing messages follow from this alone, the same for every host.
struct RunReport {
    RunReport() = default;
    RunReport(std::optional<RunResult> ended, std::vector<std::string> lines = {})
        : program(std::move(ended)), problems(std::move(lines)) {}

    // How the program ended; nothing when the host could not start it.
    std::optional<RunResult> program;
    // Each in words fit for one error line, without the program's name.
    std::vector<std::string> problems;
    // A replay whose run differed from its recording: the first difference
    // (exit status 4).
    std::optional<std::string> replayDifference;
    // Lines about the run that change nothing of its exit status.
    std::vector<std::string> notes;
};

// Runs start-up, the title screen, the attract countdown, matches and
// restarts until the program ends, a fatal error stops it or the host
// stops the run. Every trace event of the run goes out through the machine.
RunResult runProgram(Machine& machine);
// The same on a game state the caller owns (and may inspect from its host).
RunResult runProgram(Machine& machine, GameState& state);

}  // namespace plix
