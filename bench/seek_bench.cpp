// Seeking in the replay viewer: a recording of an hour of autopilot play
// (230 rounds at Beginners and up, recorded in queue pacing, an hour long on
// the viewer's clock, the machine model's), loaded and scanned once;
// then, for a table of targets, a seek from the end back to the target
// (the dearest way there: the recording runs from its start), timed from
// the seek call to the screen at the target. Manual time, one seek an
// iteration.
//   cmake --preset bench && cmake --build --preset bench --target plix_seek_bench &&
//   build/bench/bench/plix_seek_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bench/string_sink.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"
#include "media/replay_file.hpp"
#include "replay/replay_theatre.hpp"

namespace plix {
namespace {

using bench::StringSink;

// The hour-long recording, made once.
const Replay& longRecording() {
    static const Replay replay = [] {
        StringSink sink;
        HeadlessConfig config;
        config.pacing = Pacing::Queue;
        config.keysPath = PLIX_LONG_KEYS;
        config.record = &sink;
        runHeadless(config);
        auto parsed = parseReplay(sink.text);
        return std::holds_alternative<Replay>(parsed) ? std::get<Replay>(std::move(parsed))
                                                      : Replay{};
    }();
    return replay;
}

std::uint64_t steadyNanos() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Seeks the theatre to the target and back to the end, timing the first.
class SeekingFrontend final : public TheatreFrontend {
  public:
    SeekingFrontend(benchmark::State& state, int permille) : state_(state), permille_(permille) {}

    std::uint64_t nanos() const override { return steadyNanos(); }
    void takeInput(ReplayTheatre& theatre, std::uint64_t) override {
        if (theatre.view().seeking) return;
        const ReplayTimeline& line = theatre.timeline();
        if (!atEnd_) {
            atEnd_ = true;
            theatre.seekToStep(line.steps);
            return;
        }
        if (!state_.KeepRunning()) {
            theatre.act(TheatreAction::Leave);
            return;
        }
        target_ = permille_ < 0 ? line.steps - 1
                                : line.steps * static_cast<std::uint64_t>(permille_) / 1000;
        if (target_ == 0) target_ = 1;
        atEnd_ = false;
        measuring_ = true;
        started_ = steadyNanos();
        theatre.seekToStep(target_);
    }
    void show(const Screen& screen, const TheatreView& view) override {
        benchmark::DoNotOptimize(screen.pixels().data());
        if (!measuring_ || view.step != target_) return;
        measuring_ = false;
        state_.SetIterationTime(static_cast<double>(steadyNanos() - started_) / 1e9);
    }
    bool stale() const override { return false; }
    std::uint64_t refreshNanos() const override { return 0; }
    SampleSink* sound() override { return nullptr; }
    void dropSound() override {}
    void holdSound(bool) override {}

  private:
    benchmark::State& state_;
    int permille_;
    bool atEnd_ = false;
    bool measuring_ = false;
    std::uint64_t target_ = 0;
    std::uint64_t started_ = 0;
};

// Arg: where the target lies, in thousandths of the recording; -1 is one
// frame back from the end.
void BM_SeekBackTo(benchmark::State& state) {
    const Replay& replay = longRecording();
    if (replay.events.empty()) {
        state.SkipWithError("the long recording was not made");
        for (auto _ : state) {
        }
        return;
    }
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    SeekingFrontend frontend(state, static_cast<int>(state.range(0)));
    ReplayTheatre theatre(runner, frontend);
    const RunReport report = theatre.run();
    if (report.replayDifference) state.SkipWithError(report.replayDifference->c_str());
    state.counters["game minutes"] =
        static_cast<double>(theatre.timeline().endTick) * 2048.0 / 1193182.0 / 60.0;
}
// The table of targets, each seek timed from its call to the screen there.
void seekTargets(benchmark::internal::Benchmark* bench) {
    bench->Arg(1)
        ->Arg(100)
        ->Arg(250)
        ->Arg(500)
        ->Arg(750)
        ->Arg(990)
        ->Arg(-1)
        // Each seek is timed after an untimed one to the end: a fixed count
        // keeps the near targets from running thousands of those.
        ->Iterations(15)
        ->ComputeStatistics("max",
                            [](const std::vector<double>& times) {
                                return *std::max_element(times.begin(), times.end());
                            })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SeekBackTo)->Apply(seekTargets);

}  // namespace
}  // namespace plix
