// The end of every run, whichever host ran it: the exit status and the
// closing lines, decided in one place from what the host reported.
#pragma once

#include <cstdio>
#include <string_view>

#include "game/program.hpp"

namespace plix {

inline constexpr int kExitEnded = 0;       // the program ended, or its host stopped the run
inline constexpr int kExitFatal = 1;       // a fatal error stop or the break ending
inline constexpr int kExitUsageError = 2;  // a bad command line, input or output; no display

// Where the closing lines of a run go: stderr for plix3d, the page in a browser.
class RunMessages {
  public:
    virtual ~RunMessages() = default;
    // A line of the program's own about the run: what was wrong with its
    // input, what its host could not do.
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

// Says what the host could not do, one note each, then the fatal stop's
// message if there was one, and returns the exit status: 2 when anything
// went wrong around the run (it outweighs the program's own ending), else 1
// after a fatal stop, else 0.
int finishRun(const RunReport& report, RunMessages& messages);

// The host itself failed (out of memory): its reason as a note, exit status 1.
int finishFailedRun(std::string_view reason, RunMessages& messages);

}  // namespace plix
