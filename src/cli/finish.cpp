#include "cli/finish.hpp"

#include "machine/fatal.hpp"

namespace plix {

void ConsoleMessages::note(std::string_view line) {
    std::fprintf(stream_, "plix3d: %.*s\n", static_cast<int>(line.size()), line.data());
}

void ConsoleMessages::fatalStop(std::string_view message) {
    std::fprintf(stream_, "%.*s\n", static_cast<int>(message.size()), message.data());
}

int finishRun(const RunReport& report, RunMessages& messages) {
    for (const std::string& problem : report.problems) messages.note(problem);
    const bool fatal = report.program && report.program->outcome == RunOutcome::Fatal;
    if (fatal) messages.fatalStop(fatalStopText(report.program->fatal));
    if (!report.problems.empty() || !report.program) return kExitUsageError;
    return fatal ? kExitFatal : kExitEnded;
}

int finishFailedRun(std::string_view reason, RunMessages& messages) {
    messages.note(reason);
    return kExitFatal;
}

}  // namespace plix
