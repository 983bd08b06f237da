// The end of every run: the exit status and the closing lines, from what
// the host reported.
#include "cli/finish.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace plix {
namespace {

// Every line the finish wrote, marked with its kind.
class RecordedMessages final : public RunMessages {
  public:
    void note(std::string_view line) override { lines.push_back("note: " + std::string(line)); }
    void fatalStop(std::string_view message) override {
        lines.push_back("fatal: " + std::string(message));
    }
    // Both kinds go into one list, so comparing it also checks the order of notes and the fatal
    // message.
    std::vector<std::string> lines;
};

// The fatal part is given just with RunOutcome::Fatal; other outcomes leave it empty.
RunResult ended(RunOutcome outcome, FatalError fatal = {}) {
    return RunResult{outcome, std::move(fatal)};
}

// One row: the parts of the report, then the status and lines expected. The last three fields have
// defaults, so a row can stop after its lines; one that sets botFault must fill the two before it,
// hence its nullopt and {}.
struct FinishCase {
    const char* what;
    // Empty when the program never started. That alone gives status 2, but 3 if an output could
    // not be opened.
    std::optional<RunResult> program;
    std::vector<std::string> problems;
    std::vector<std::string> outputProblems;
    int status;
    std::vector<std::string> lines;
    std::optional<std::string> replayDifference = std::nullopt;
    std::vector<std::string> notes = {};
    std::optional<std::string> botFault = std::nullopt;
};

// The rows fix a ranking as well as single statuses: 2 for a host problem beats 3 for a lost
// output, and 3 beats 1 for a fatal stop, 4 for a replay that differed and 5 for a bot's fault. A
// problem that loses this contest still has its line written.
TEST(FinishRun, ExitStatusAndLinesForEveryOutcomeAndProblem) {
    // With a place the line reads "Illegal function call in Put block"; with the empty place of
    // brk the " in " goes too, leaving "*Break*".
    const FatalError illegal{kIllegalFunctionCall, "Put block"};
    const FatalError brk{kBreakMessage, ""};
    const FinishCase cases[] = {
        {"ended", ended(RunOutcome::Ended), {}, {}, 0, {}},
        {"stopped by the host", ended(RunOutcome::Stopped), {}, {}, 0, {}},
        {"fatal stop",
         ended(RunOutcome::Fatal, illegal),
         {},
         {},
         1,
         {"fatal: Illegal function call in Put block"}},
        {"break", ended(RunOutcome::Fatal, brk), {}, {}, 1, {"fatal: *Break*"}},
        {"ended, an output not written",
         ended(RunOutcome::Ended),
         {},
         {"cannot write 's.png': No space left on device"},
         3,
         {"note: cannot write 's.png': No space left on device"}},
        {"stopped, an output cut short",
         ended(RunOutcome::Stopped),
         {},
         {"'w.wav' is cut short: why"},
         3,
         {"note: 'w.wav' is cut short: why"}},
        // The problems come first, in order, then the fatal stop's message;
        // a lost output outweighs the fatal stop's status.
        {"fatal stop, two outputs not written",
         ended(RunOutcome::Fatal, brk),
         {},
         {"cannot write 'a'", "cannot write 'b'"},
         3,
         {"note: cannot write 'a'", "note: cannot write 'b'", "fatal: *Break*"}},
        // What the host could not do outweighs everything.
        {"a host problem and an output not written",
         ended(RunOutcome::Ended),
         {"no sound"},
         {"cannot write 'a'"},
         2,
         {"note: no sound", "note: cannot write 'a'"}},
        {"never started", std::nullopt, {"no display found"}, {}, 2, {"note: no display found"}},
        {"never started, an output not opened",
         std::nullopt,
         {},
         {"cannot write 'd': it is a directory"},
         3,
         {"note: cannot write 'd': it is a directory"}},
        {"never started, nothing said", std::nullopt, {}, {}, 2, {}},
        // A replay that differed: its line after the others, status 4 under
        // a lost output's 3; a note changes nothing.
        {"a replay that differed",
         ended(RunOutcome::Stopped),
         {},
         {},
         4,
         {"note: the replay differs"},
         "the replay differs"},
        {"a replay that differed, an output not written",
         ended(RunOutcome::Stopped),
         {},
         {"cannot write 'a'"},
         3,
         {"note: cannot write 'a'", "note: the replay differs"},
         "the replay differs"},
        // A bot that failed: its line after the outputs', status 5 under a
        // lost output's 3.
        {"a bot that failed",
         ended(RunOutcome::Stopped),
         {},
         {},
         5,
         {"note: the bot exited"},
         std::nullopt,
         {},
         "the bot exited"},
        {"a bot that failed, an output not written",
         ended(RunOutcome::Stopped),
         {},
         {"cannot write 'a'"},
         3,
         {"note: cannot write 'a'", "note: the bot exited"},
         std::nullopt,
         {},
         "the bot exited"},
        {"a replay cut short",
         ended(RunOutcome::Stopped),
         {},
         {},
         0,
         {"note: no end line"},
         std::nullopt,
         {"no end line"}},
    };
    for (const FinishCase& c : cases) {
        RecordedMessages messages;
        RunReport report{c.program, c.problems};
        report.replayDifference = c.replayDifference;
        report.notes = c.notes;
        report.botFault = c.botFault;
        // The output problems are no part of the report and are handed over separately, yet they
        // take part in both the status and the order of the lines.
        const int status = finishRun(report, messages, c.outputProblems);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(messages.lines, c.lines) << c.what;
    }
}

// The reason is written as a note and not as a fatal stop, although the status is kExitFatal.
TEST(FinishRun, AFailedHostSaysWhyAndFails) {
    RecordedMessages messages;
    EXPECT_EQ(finishFailedRun("std::bad_alloc", messages), kExitFatal);
    EXPECT_EQ(messages.lines, std::vector<std::string>{"note: std::bad_alloc"});
}

// plix3d's stderr: notes carry the program's name, the fatal stop's message
// stands alone, as the screen shows it.
TEST(FinishRun, ConsoleLinesAreNamedNotesAndBareFatalMessages) {
    // A temporary file is open for writing and reading, so the test can read back the very bytes
    // written; it is removed once closed.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ConsoleMessages messages(stream);
    const RunReport report{ended(RunOutcome::Fatal, {kOverflow, "Play"}), {}};
    EXPECT_EQ(finishRun(report, messages, {"cannot write 'x'"}), kExitOutputFailed);

    // A stream open for update must be repositioned between writing and reading. This also sends
    // out what is still buffered.
    std::rewind(stream);
    std::string written;
    // An int, so that EOF stays distinct from every byte value.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        written += static_cast<char>(c);
    }
    std::fclose(stream);
    EXPECT_EQ(written, "plix3d: cannot write 'x'\nOverflow in Play\n");
}

// --help and --version on a full device: the system's reason, exit status 3.
TEST(FinishPrinted, AFullDeviceIsAnOutputNotWritten) {
    const testing::ScratchFolder folder;
    if (!folder.makeDevice("full", 7)) GTEST_SKIP() << "cannot make a full device (not root)";
    std::FILE* full = std::fopen((folder / "full").c_str(), "w");
    ASSERT_NE(full, nullptr);
    RecordedMessages messages;
    // Cleared so that an error number left by an earlier call cannot pass for the reason expected
    // below.
    errno = 0;
    // So short a text normally just waits in the stream's buffer. The device refuses it when the
    // buffer is written out, so finishPrinted must get that far to see the failure.
    std::fputs("usage\n", full);
    EXPECT_EQ(finishPrinted(full, "standard output", messages), kExitOutputFailed);
    EXPECT_EQ(messages.lines, std::vector<std::string>{
                                  "note: cannot write standard output: No space left on device"});
    // finishPrinted leaves the stream open; closing it stays with the caller.
    std::fclose(full);

    std::FILE* fine = std::tmpfile();
    ASSERT_NE(fine, nullptr);
    std::fputs("usage\n", fine);
    RecordedMessages none;
    EXPECT_EQ(finishPrinted(fine, "standard output", none), kExitEnded);
    EXPECT_TRUE(none.lines.empty());
    std::fclose(fine);
}

}  // namespace
}  // namespace plix
