// The end of every run, whichever host ran it: the exit status and the
// closing lines, decided in one place from what the host reported and what
// became of the run's output files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.hpp"
#include "replay/run_report.hpp"

namespace plix {

inline constexpr int kExitEnded = 0;  // the program ended, or its host stopped the run
inline constexpr int kExitFatal = 1;  // a fatal error stop or the break ending
inline constexpr int kExitUsageError =
    2;  // a bad command line or input, clashing outputs, no display
inline constexpr int kExitOutputFailed = 3;  // an output could not be written (the others are kept)
inline constexpr int kExitReplayDiffered = 4;  // a replay's run differed from its recording
inline constexpr int kExitBotFailed = 5;       // the bot in the player's seat failed

// Where the closing lines of a run go: stderr for plix3d, the page in a browser.
class RunMessages {
  public:
    virtual ~RunMessages() = default;
    // A line of the program's own about the run: what was wrong with its
    // input, what its host could not do, an output it could not write.
    virtual void note(std::string_view line) = 0;
    // The fatal stop's message, as the screen shows it.
    virtual void fatalStop(std::string_view message) = 0;
};

// plix3d's lines on a console stream: a note after "plix3d: ", the fatal
// stop's message on a line of its own, as the screen shows it.
class ConsoleMessages final : public RunMessages {
  public:
    explicit ConsoleMessages(std::FILE* stream = stderr) : stream_(stream) {}
    void note(std::string_view line) override;
    void fatalStop(std::string_view message) override;

  private:
    std::FILE* stream_;
};

// Says what the host could not do and which outputs were not written whole
// (`outputProblems`, one line each), then the fatal stop's message if there
// was one, and returns the exit status: 2 when the host could not run the
// program as asked (it outweighs everything else), else 3 when an output
// was not written whole, else 5 when the bot in the player's seat failed
// (what it did is said after the others), else 4 when a replay differed
// from its recording (its first difference is said after the others), else
// 1 after a fatal stop, else 0. The report's notes are said first and change nothing.
int finishRun(const RunReport& report, RunMessages& messages,
              const std::vector<std::string>& outputProblems = {});

// The host itself failed (out of memory): its reason as a note, exit status 1.
int finishFailedRun(std::string_view reason, RunMessages& messages);

// What the program printed on `stream` (--help, --version) reached it:
// exit status 0; else a note with the system's reason and exit status 3.
// Clear errno before printing, so that the reason of a failed print is known.
int finishPrinted(std::FILE* stream, std::string_view name, RunMessages& messages);

}  // namespace plix
