// The whole headless run in queue pacing: the demo from program start to its
// final message, as `plix3d --headless --pacing queue` runs it, in frames per
// second of CPU time.
//
// A demo restarts for ever, so the run is cut where the first demo ends: a
// measuring run counts the Play calls before the second start-up and, among
// them, the frame tones (a Play of "N<number>" once a round has begun); the
// timed runs then stop right after that many Plays. Long demo cycling runs
// the restarting demo for a fixed number of Plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/fatal.hpp"
#include "machine/machine.hpp"

namespace plix {
namespace {

struct DemoLength {
    std::uint64_t plays = 0;
    std::uint64_t frames = 0;
    // Plays up to the first round: start-up, title, countdown, match setup.
    std::uint64_t playsBeforeFirstRound = 0;
};

// True for a music string of "N" and digits: the frame tone, once a round
// runs (the countdown's tones look the same).
bool isToneString(std::string_view music) {
    return music.size() > 1 && music[0] == 'N' &&
           std::all_of(music.begin() + 1, music.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts a run's Plays and frame tones; a counter for one demo stops the
// run at the next start-up.
class DemoCounter final : public TraceSink {
  public:
    explicit DemoCounter(bool firstDemoOnly) : firstDemoOnly_(firstDemoOnly) {}

    void trace(const TraceEvent& event) override {
        if (event.kind == TraceKind::Start) {
            ++startUps;
            if (firstDemoOnly_ && startUps == 2) throw RunStop{};
            inRounds_ = false;
        } else if (event.kind == TraceKind::Round) {
            if (!inRounds_ && startUps == 1) length.playsBeforeFirstRound = length.plays;
            inRounds_ = true;
        } else if (event.kind == TraceKind::Play) {
            ++length.plays;
            if (inRounds_ && isToneString(event.music)) ++length.frames;
        }
    }

    DemoLength length;
    int startUps = 0;

  private:
    bool firstDemoOnly_;
    bool inRounds_ = false;
};

HeadlessConfig demoConfig() {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    return config;
}

// What a run leaves behind that a faster path must not change: the final
// screen (as a hash) and the machine time the pacing model charged for it.
struct RunEnd {
    std::uint64_t screenHash = 0;
    std::uint64_t machineNanos = 0;
    friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

// A hash of the pixel memory, eight pixels a step so that checking it adds
// little to the run it checks.
std::uint64_t hashPixels(const Screen& screen) {
    const auto pixels = screen.pixels();
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t at = 0; at < pixels.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, pixels.data() + at, sizeof word);
        hash = (hash ^ word) * 0x100000001b3u;
        hash ^= hash >> 29;
    }
    return hash;
}

// The headless run as runHeadless makes it with no outputs, keeping the
// machine so that its end can be checked.
RunEnd runDemo(const HeadlessConfig& config, bool& clean) {
    HeadlessHost host(config, KeyScript{});
    Machine machine(host);
    machine.notes.setOneThread();
    host.start(machine);
    const RunResult result = runProgram(machine);
    clean = result.outcome != RunOutcome::Fatal;
    const RunEnd end{hashPixels(machine.screen), machine.machineNanos()};
    host.finishSound();
    return end;
}

// Each timed run must end as the plain implementation's run ends; these
// were taken from it.
constexpr RunEnd kDemoRunEnd{1788700990406318076u, 32556768000u};
constexpr RunEnd kCountdownRunEnd{3713487554753931757u, 12756372000u};

// Runs `config` once a benchmark iteration and stops the benchmark at the
// first run that fails or ends differently from `expected`.
void timeRuns(benchmark::State& state, const HeadlessConfig& config, const RunEnd& expected) {
    for (auto _ : state) {
        bool clean = false;
        const RunEnd end = runDemo(config, clean);
        if (!clean) {
            state.SkipWithError("the headless run failed");
            return;
        }
        if (end != expected) {
            const std::string message = "the run ended with screen hash " +
                                        std::to_string(end.screenHash) + " and machine time " +
                                        std::to_string(end.machineNanos) + " ns";
            state.SkipWithError(message.c_str());
            return;
        }
    }
}

DemoLength measureDemo() {
    DemoCounter counter(true);
    HeadlessHost host(demoConfig(), KeyScript{});
    Machine machine(host, &counter);
    host.start(machine);
    runProgram(machine);
    return counter.length;
}

void BM_DemoRunQueuePacing(benchmark::State& state) {
    const DemoLength length = measureDemo();
    if (length.frames == 0) {
        state.SkipWithError("the demo played no frames");
        return;
    }
    HeadlessConfig config = demoConfig();
    config.stopAfterPlays = length.plays;
    timeRuns(state, config, kDemoRunEnd);
    const double frames = static_cast<double>(length.frames);
    state.counters["frames_per_run"] = frames;
    state.counters["plays_per_run"] = static_cast<double>(length.plays);
    state.counters["frames_per_second"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["seconds_per_frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemoRunQueuePacing)->Unit(benchmark::kMillisecond);

// The part of that run before its first round (start-up, the title screen,
// the 2500 countdown passes, the first match setup), so that the rounds'
// own share of the whole run is the difference of the two.
void BM_DemoCountdownQueuePacing(benchmark::State& state) {
    const DemoLength length = measureDemo();
    HeadlessConfig config = demoConfig();
    config.stopAfterPlays = length.playsBeforeFirstRound;
    timeRuns(state, config, kCountdownRunEnd);
    state.counters["plays_per_run"] = static_cast<double>(length.playsBeforeFirstRound);
}
BENCHMARK(BM_DemoCountdownQueuePacing)->Unit(benchmark::kMillisecond);

// Long demo cycling: the demo restarting over and over for a fixed number of
// Plays, as `plix3d --headless --pacing queue --stop-after-plays 400000` runs
// it; frames are the frame tones played during rounds.
constexpr std::uint64_t kLongCyclingPlays = 400'000;
constexpr RunEnd kLongCyclingRunEnd{9385803969279025860u, 20262414192000u};

void BM_LongDemoCycling(benchmark::State& state) {
    HeadlessConfig config = demoConfig();
    config.stopAfterPlays = kLongCyclingPlays;
    DemoCounter counter(false);
    {
        HeadlessHost host(config, KeyScript{});
        Machine machine(host, &counter);
        host.start(machine);
        runProgram(machine);
    }
    timeRuns(state, config, kLongCyclingRunEnd);
    const double frames = static_cast<double>(counter.length.frames);
    state.counters["start_ups"] = counter.startUps;
    state.counters["frames_per_run"] = frames;
    state.counters["frames_per_second"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LongDemoCycling)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plix
