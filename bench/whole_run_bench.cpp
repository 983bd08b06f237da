// The whole headless run in queue pacing: the demo from program start to its
// final message, as `plix3d --headless --pacing queue` runs it, in frames per
// second of CPU time (the runs themselves: bench/demo_runs.hpp). Long demo
// cycling runs the restarting demo for a fixed number of Plays.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/demo_runs.hpp"

namespace plix::bench {
namespace {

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

// Long demo cycling; frames are the frame tones played during rounds.
void BM_LongDemoCycling(benchmark::State& state) {
    HeadlessConfig config = demoConfig();
    config.stopAfterPlays = kLongCyclingPlays;
    const CyclingLength length = measureCycling(kLongCyclingPlays);
    timeRuns(state, config, kLongCyclingRunEnd);
    const double frames = static_cast<double>(length.frames);
    state.counters["start_ups"] = length.startUps;
    state.counters["frames_per_run"] = frames;
    state.counters["frames_per_second"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LongDemoCycling)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plix::bench
