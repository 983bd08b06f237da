/*
 * Ends a run by sending its closing lines to a RunMessages and returning the exit status.
 * finishRun says everything first and only then picks one status, so a problem that loses to a
 * weightier one is still told. finishPrinted does the same for text printed on a stream, relying
 * on errno as the caller left it.
 */
#include "cli/finish.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "machine/fatal.hpp"

namespace plix {

void ConsoleMessages::note(std::string_view line) {
    // The precision bounds the print, since a string_view need not end in a null character.
    std::fprintf(stream_, "plix3d: %.*s\n", static_cast<int>(line.size()), line.data());
}

void ConsoleMessages::fatalStop(std::string_view message) {
    std::fprintf(stream_, "%.*s\n", static_cast<int>(message.size()), message.data());
}

int finishRun(const RunReport& report, RunMessages& messages,
              const std::vector<std::string>& outputProblems) {
    for (const std::string& line : report.notes) messages.note(line);
    for (const std::string& problem : report.problems) messages.note(problem);
    for (const std::string& problem : outputProblems) messages.note(problem);
    if (report.botFault) messages.note(*report.botFault);
    if (report.replayDifference) messages.note(*report.replayDifference);
    const bool fatal = report.program && report.program->outcome == RunOutcome::Fatal;
    if (fatal) messages.fatalStop(fatalStopText(report.program->fatal));
    if (!report.problems.empty()) return kExitUsageError;
    if (!outputProblems.empty()) return kExitOutputFailed;
    // A report without a program result counts as a run that could not be made, even when it lists
    // no problem.
    if (!report.program) return kExitUsageError;
    if (report.botFault) return kExitBotFailed;
    if (report.replayDifference) return kExitReplayDiffered;
    return fatal ? kExitFatal : kExitEnded;
}

int finishFailedRun(std::string_view reason, RunMessages& messages) {
    messages.note(reason);
    return kExitFatal;
}

int finishPrinted(std::FILE* stream, std::string_view name, RunMessages& messages) {
    // A write may have failed before the flush, in the print itself: the
    // stream's error flag stays, and its reason is what errno held then (the
    // caller clears errno before printing).
    const int earlier = errno;
    // Cleared so that a reason found after the flush is the flush's own; otherwise the earlier one
    // is used.
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno != 0 ? errno : earlier;
    if (flushed && std::ferror(stream) == 0) return kExitEnded;
    messages.note("cannot write " + std::string(name) + ": " +
                  (error != 0 ? std::strerror(error) : "the write failed"));
    return kExitOutputFailed;
}

}  // namespace plix
