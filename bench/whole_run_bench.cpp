// The whole headless run in queue pacing: the demo from program start to its
// final message, as `plix3d --headless --pacing queue` runs it, in frames per
// second of CPU time.
//
// A demo restarts for ever, so the run is cut where the first demo ends: a
// measuring run counts the Play calls before the second start-up and, among
// them, the frame tones (a Play of "N<number>" once a round has begun); the
// timed runs then stop right after that many Plays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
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

// True for a trace line of a Play whose music string is "N" and digits: the
// frame tone, once a round runs (the countdown's tones look the same).
bool isToneString(std::string_view line) {
    const std::size_t at = line.find("\"s\":\"N");
    if (at == std::string_view::npos) return false;
    std::size_t digit = at + 6;
    const std::size_t first = digit;
    while (digit < line.size() && line[digit] >= '0' && line[digit] <= '9') ++digit;
    return digit > first && digit < line.size() && line[digit] == '"';
}

// Counts the first demo's Plays and frame tones, and stops the run at the
// next start-up.
class DemoCounter final : public TraceSink {
  public:
    void traceLine(std::string_view line) override {
        if (line.starts_with("{\"ev\":\"start\"")) {
            if (++startUps_ == 2) throw RunStop{};
        } else if (line.starts_with("{\"ev\":\"round\"")) {
            if (!inRounds_) length.playsBeforeFirstRound = length.plays;
            inRounds_ = true;
        } else if (line.starts_with("{\"ev\":\"play\"")) {
            ++length.plays;
            if (inRounds_ && isToneString(line)) ++length.frames;
        }
    }

    DemoLength length;

  private:
    int startUps_ = 0;
    bool inRounds_ = false;
};

HeadlessConfig demoConfig() {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    return config;
}

// True when the run went as a demo run should: no fatal stop, every output written.
bool ranCleanly(const RunReport& report) {
    return report.problems.empty() && report.program &&
           report.program->outcome != RunOutcome::Fatal;
}

DemoLength measureDemo() {
    DemoCounter counter;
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
    for (auto _ : state) {
        if (!ranCleanly(runHeadless(config))) {
            state.SkipWithError("the headless run failed");
            return;
        }
    }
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
    for (auto _ : state) {
        if (!ranCleanly(runHeadless(config))) {
            state.SkipWithError("the headless run failed");
            return;
        }
    }
    state.counters["plays_per_run"] = static_cast<double>(length.playsBeforeFirstRound);
}
BENCHMARK(BM_DemoCountdownQueuePacing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plix
