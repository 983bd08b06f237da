#include "hosts/headless/headless_replay_runner.hpp"

#include <optional>
#include <utility>

#include "game/program.hpp"
#include "hosts/headless/headless_host.hpp"
#include "machine/machine.hpp"
#include "media/png.hpp"
#include "media/trace_lines.hpp"
#include "replay/run_recording.hpp"

namespace plix {

HeadlessConfig viewerClock(const RunConfig& base, const Replay& replay) {
    HeadlessConfig config;
    static_cast<RunConfig&>(config) = base;
    // The game's own pace is the machine model's, as the window plays it: a
    // queue-paced run moves its clock only while the note queue is full,
    // so its rounds would flash by. A run recorded on this very clock keeps
    // its ticks, and the replay compares them.
    config.pacing = Pacing::Machine;
    config.speedPercent = readRecordingStart(replay.start).speedPercent;
    config.record = nullptr;
    config.replay = &replay;
    return config;
}

// One run: its clock, its machine, the replay player and the steps.
struct HeadlessReplayRunner::Run {
    Run(const HeadlessConfig& config, const Replay& replay, ReplayStage& stage, TraceSink* trace)
        : host(config, replayArrivalScript(replay)),
          steps(stage, trace),
          machine(host, &steps),
          recording(machine, &replay, nullptr, ReplayHeader{}, &host, true) {
        machine.notes.setOneThread();
        ReplayPlayer& player = *recording.player();
        host.attachReplay(player, machine);
        if (ticksAreTheRecordings(config, replay)) player.compareTicks();
        steps.forwardTo(&player);
        steps.watch(machine);
        steps.switchSoundWith(&host);
        machine.attachObserver(&steps);
    }
    HeadlessHost host;
    ReplaySteps steps;
    Machine machine;
    RunRecording recording;
};

HeadlessReplayRunner::HeadlessReplayRunner(const HeadlessConfig& config, const Replay& replay)
    : config_(config), replay_(replay) {
    config_.replay = &replay_;
    config_.record = nullptr;
    config_.wav = nullptr;
}

HeadlessReplayRunner::~HeadlessReplayRunner() = default;

ReplayRunEnd HeadlessReplayRunner::run(ReplayStage& stage) {
    const bool makeOutputs = !outputsMade_;
    outputsMade_ = true;
    std::optional<TraceLines> trace;
    if (makeOutputs && config_.trace != nullptr) {
        trace.emplace(*config_.trace, TraceLines::Flush::WhenFull);
    }
    last_.reset();
    last_ = std::make_unique<Run>(config_, replay_, stage, trace ? &*trace : nullptr);
    Run& run = *last_;
    run.host.start(run.machine);
    ReplayRunEnd end;
    end.report.program = runProgram(run.machine);
    end.stoppedByStage = run.steps.stoppedByStage();
    if (!end.stoppedByStage) run.recording.tell(end.report);
    end.last = run.steps.last();
    run.host.soundInto(nullptr);
    if (makeOutputs && config_.screenshot != nullptr) {
        config_.screenshot->write(encodePng(run.machine.screen));
    }
    return end;
}

const Screen& HeadlessReplayRunner::lastScreen() const {
    static const Screen kBlank;
    return last_ ? last_->machine.screen : kBlank;
}

}  // namespace plix
