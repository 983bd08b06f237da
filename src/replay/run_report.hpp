// What a host's whole run came to: how the program ended, what the host
// could not do around it, and, for a replay, whether the run kept to its
// recording. Every host returns one; the program's one place that finishes
// a run (cli/finish.hpp) turns it into the exit status and the lines the
// player sees.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/program.hpp"
#include "shared/records.hpp"

namespace plix {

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
    // A bot in the player's seat failed and ended the run: what it did
    // (exit status 5).
    std::optional<std::string> botFault;
    // Lines about the run that change nothing of its exit status.
    std::vector<std::string> notes;
    // The games the player played in a run that was not a replay, in order,
    // for the records (the window's runs keep them).
    std::vector<PlayedGame> games;
};

}  // namespace plix
