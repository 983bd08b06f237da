#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/clock.hpp"
#include "media/gif.hpp"
#include "media/png.hpp"
#include "media/trace_lines.hpp"
#include "replay/replay_timeline.hpp"
#include "replay/run_recording.hpp"

namespace plix {

namespace {

using SpanEdge = HeadlessHost::SpanEdge;

// The trace of a run with a span: the lines inside the span go on to `next`
// (if any); each round setup is told to the host, where a span may start.
class SpanTrace final : public TraceSink {
  public:
    SpanTrace(HeadlessHost& host, TraceSink* next) : host_(host), next_(next) {}
    void trace(const TraceEvent& event) override {
        if (event.kind == TraceKind::Round) host_.roundSeen();
        if (next_ != nullptr && host_.spanOpen()) next_->trace(event);
    }

  private:
    HeadlessHost& host_;
    TraceSink* next_;
};

// Everything the run emits goes on to `next` (the replay player); each
// frame's end is told to the host, where a span may end.
class SpanFrames final : public RunObserver {
  public:
    SpanFrames(HeadlessHost& host, RunObserver& next) : host_(host), next_(next) {}
    void keyArrived(Key key, std::uint64_t tick) override { next_.keyArrived(key, tick); }
    void breakArrived(std::uint64_t tick) override { next_.breakArrived(tick); }
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override {
        next_.readKeyStarts(call, tick);
    }
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override {
        next_.keyRead(call, key, tick);
    }
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override {
        next_.breakTaken(by, index, tick);
    }
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override {
        next_.timeOfDayRead(call, hundredths, tick);
    }
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override {
        next_.roundSetUp(checkpoint, tick);
    }
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override {
        next_.runEnded(checkpoint, tick);
    }
    void frameEnded(std::uint64_t tick) override {
        next_.frameEnded(tick);
        host_.frameSeen();
    }
    void keyWaitFoundNothing(std::uint64_t tick) override { next_.keyWaitFoundNothing(tick); }

  private:
    HeadlessHost& host_;
    RunObserver& next_;
};

// Where each round of a recording starts and is decided: the run's trace
// gives the setups, its frames the ends. A round is decided in its last
// frame before the first key wait that finds no key (or the next setup, or
// the run's end).
class RoundScan final : public TraceSink, public RunObserver {
  public:
    struct Round {
        std::uint64_t setupTick = 0;
        std::uint64_t decidedTick = 0;
        std::uint64_t decidedFrame = 0;  // frames ended so far, that one included
        bool decided = false;
    };
    void forwardTo(RunObserver& next) { next_ = &next; }
    std::vector<Round> rounds;

    void trace(const TraceEvent& event) override {
        if (event.kind != TraceKind::Round) return;
        rounds.push_back({.setupTick = event.tick, .decidedTick = event.tick});
        inRound_ = true;
    }
    void keyArrived(Key key, std::uint64_t tick) override { next_->keyArrived(key, tick); }
    void breakArrived(std::uint64_t tick) override { next_->breakArrived(tick); }
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override {
        next_->readKeyStarts(call, tick);
    }
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override {
        next_->keyRead(call, key, tick);
    }
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override {
        next_->breakTaken(by, index, tick);
    }
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override {
        next_->timeOfDayRead(call, hundredths, tick);
    }
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override {
        next_->roundSetUp(checkpoint, tick);
    }
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override {
        next_->runEnded(checkpoint, tick);
    }
    void frameEnded(std::uint64_t tick) override {
        next_->frameEnded(tick);
        ++frames_;
        if (inRound_ && !rounds.empty()) {
            rounds.back().decidedTick = tick;
            rounds.back().decidedFrame = frames_;
            rounds.back().decided = true;
        }
    }
    void keyWaitFoundNothing(std::uint64_t tick) override {
        next_->keyWaitFoundNothing(tick);
        inRound_ = false;
    }

  private:
    RunObserver* next_ = nullptr;
    std::uint64_t frames_ = 0;
    bool inRound_ = false;
};

// The rounds of `config`'s recording: one run of it to its end, with no
// outputs.
std::vector<RoundScan::Round> scanRounds(const HeadlessConfig& config) {
    HeadlessConfig quiet;
    static_cast<RunConfig&>(quiet) = config;
    quiet.pacing = config.pacing;
    quiet.trace = quiet.screenshot = quiet.record = nullptr;
    HeadlessHost host(quiet, replayArrivalScript(*config.replay));
    RoundScan scan;
    Machine machine(host, &scan);
    machine.notes.setOneThread();
    RunRecording recording(machine, config.replay, nullptr, ReplayHeader{}, &host, true);
    ReplayPlayer& player = *recording.player();
    host.attachReplay(player, machine);
    if (ticksAreTheRecordings(quiet, *config.replay)) player.compareTicks();
    scan.forwardTo(player);
    machine.attachObserver(&scan);
    host.start(machine);
    runProgram(machine);
    return std::move(scan.rounds);
}

// The span's ends as the host takes them, from the times given and, for a
// round, the recording's rounds; or the line that says the end comes before
// the start.
struct SpanEdges {
    SpanEdge from;
    std::optional<SpanEdge> to;
};
std::variant<SpanEdges, std::string> spanEdges(const HeadlessConfig& config) {
    std::vector<RoundScan::Round> rounds;
    if ((config.from && config.from->round > 0) || (config.to && config.to->round > 0)) {
        rounds = scanRounds(config);
    }
    // A round the recording never reaches lies past its end: its event never comes.
    const auto round = [&rounds](int n) -> const RoundScan::Round* {
        const auto index = static_cast<std::size_t>(n - 1);
        return index < rounds.size() ? &rounds[index] : nullptr;
    };
    SpanEdges edges;
    if (config.from) {
        edges.from.tick = config.from->ticks;
        if (config.from->round > 0) {
            const RoundScan::Round* r = round(config.from->round);
            edges.from = {r != nullptr ? r->setupTick : UINT64_MAX,
                          static_cast<std::uint64_t>(config.from->round)};
        }
    }
    if (config.to) {
        SpanEdge to{config.to->ticks, 0};
        if (config.to->round > 0) {
            const RoundScan::Round* r = round(config.to->round);
            if (r == nullptr) {
                to = {UINT64_MAX, UINT64_MAX};
            } else if (r->decided) {
                to = {r->decidedTick, r->decidedFrame};
            } else {
                // A round that had no frame ends where it was set up.
                to = {r->setupTick, 0};
            }
        }
        edges.to = to;
        if (to.tick < edges.from.tick && edges.from.tick != UINT64_MAX) {
            return std::string("--to is before --from");
        }
    }
    return edges;
}

}  // namespace

namespace {

// The run of `config` with the keys of `script`, checked beforehand.
RunReport runWithScript(const HeadlessConfig& config, KeyScript script) {
    RunReport report;
    const bool spanned = config.from || config.to || config.gif != nullptr;
    SpanEdges edges;
    if (config.replay != nullptr && (config.from || config.to)) {
        std::variant<SpanEdges, std::string> found = spanEdges(config);
        if (auto* error = std::get_if<std::string>(&found)) {
            report.problems.push_back(std::move(*error));
            return report;
        }
        edges = std::get<SpanEdges>(found);
    }

    std::optional<TraceLines> trace;
    if (config.trace != nullptr) trace.emplace(*config.trace, TraceLines::Flush::WhenFull);
    // A replay's script is its recorded arrivals: the clock wakes at each
    // one's tick, so that the waits end where they did.
    if (config.replay != nullptr) script = replayArrivalScript(*config.replay);
    HeadlessHost host(config, std::move(script));
    SpanTrace spanTrace(host, trace ? &*trace : nullptr);
    TraceSink* traceSink = trace ? &*trace : nullptr;
    if (spanned) traceSink = &spanTrace;
    Machine machine(host, traceSink);
    machine.notes.setOneThread();  // the virtual clock plays the notes on this thread
    std::optional<GameTally> tally;
    if (config.tallyGames) tally.emplace();
    RunRecording recording(
        machine, config.replay, config.record,
        ReplayHeader{config.programVersion,
                     recordingStart("headless", config.pacing, config.speedPercent)},
        &host, true, tally ? &*tally : nullptr);
    if (ReplayPlayer* player = recording.player()) {
        host.attachReplay(*player, machine);
        // A headless recording made at this pacing and speed ran on this
        // very clock: its ticks are part of what the replay proves.
        if (ticksAreTheRecordings(config, *config.replay)) player->compareTicks();
    }
    std::optional<SpanFrames> frames;
    std::optional<GifWriter> gif;
    if (spanned) {
        if (ReplayPlayer* player = recording.player()) {
            frames.emplace(host, *player);
            machine.attachObserver(&*frames);
        }
        if (config.gif != nullptr) gif.emplace(*config.gif, config.gifScale);
        host.setSpan(edges.from, edges.to, gif ? &*gif : nullptr, config.screenshot,
                     machine.screen);
    }
    host.start(machine);
    const RunResult result = config.program ? config.program(machine, [&host] { host.stopSoon(); })
                                            : runProgram(machine);
    report.program = result;
    recording.tell(report);

    // The screenshot shows the screen as the run left it: at End program
    // still in graphics mode, just before the switch back to text mode. A
    // span's shows the screen at its end.
    if (spanned) {
        if (host.endSpan()) {
            report.notes.push_back("the recording ends at " + gameTimeText(host.now()) +
                                   ", before the span does: the outputs end there");
        }
    } else if (config.screenshot != nullptr) {
        config.screenshot->write(encodePng(machine.screen));
    }
    if (result.outcome == RunOutcome::Ended) machine.screen.enterTextMode();
    host.finishSound();
    return report;
}

}  // namespace

RunReport runHeadless(const HeadlessConfig& config) {
    // Everything that can be checked beforehand is, so that a bad script
    // stops the run before anything runs and before any file is made.
    std::variant<KeyScript, std::string> script = loadKeyScript(config.keysPath);
    if (auto* error = std::get_if<std::string>(&script)) {
        RunReport report;
        report.problems.push_back(std::move(*error));
        return report;
    }
    return runWithScript(config, std::get<KeyScript>(std::move(script)));
}

RunReport runHeadlessReplay(const HeadlessConfig& config) {
    return runWithScript(config, KeyScript{});
}

}  // namespace plix
