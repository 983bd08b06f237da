#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/clock.hpp"
#include "media/png.hpp"
#include "media/trace_lines.hpp"
#include "replay/run_recording.hpp"

namespace plix {

RunReport runHeadless(const HeadlessConfig& config) {
    RunReport report;
    // Everything that can be checked beforehand is, so that a bad script
    // stops the run before anything runs and before any file is made.
    std::variant<KeyScript, std::string> script = loadKeyScript(config.keysPath);
    if (auto* error = std::get_if<std::string>(&script)) {
        report.problems.push_back(std::move(*error));
        return report;
    }

    std::optional<TraceLines> trace;
    if (config.trace != nullptr) trace.emplace(*config.trace, TraceLines::Flush::WhenFull);
    // A replay's script is its recorded arrivals: the clock wakes at each
    // one's tick, so that the waits end where they did.
    if (config.replay != nullptr) script = replayArrivalScript(*config.replay);
    HeadlessHost host(config, std::get<KeyScript>(std::move(script)));
    Machine machine(host, trace ? &*trace : nullptr);
    machine.notes.setOneThread();  // the virtual clock plays the notes on this thread
    RunRecording recording(
        machine, config.replay, config.record,
        ReplayHeader{config.programVersion,
                     recordingStart("headless", config.pacing, config.speedPercent)},
        &host, true);
    if (ReplayPlayer* player = recording.player()) {
        host.attachReplay(*player, machine);
        // A headless recording made at this pacing and speed ran on this
        // very clock: its ticks are part of what the replay proves.
        if (ticksAreTheRecordings(config, *config.replay)) player->compareTicks();
    }
    host.start(machine);
    const RunResult result = runProgram(machine);
    report.program = result;
    recording.tell(report);

    // The screenshot shows the screen as the run left it: at End program
    // still in graphics mode, just before the switch back to text mode.
    if (config.screenshot != nullptr) config.screenshot->write(encodePng(machine.screen));
    if (result.outcome == RunOutcome::Ended) machine.screen.enterTextMode();
    host.finishSound();
    return report;
}

}  // namespace plix
