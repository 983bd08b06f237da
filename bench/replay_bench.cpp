// Replaying a recording headless, against the same run from its key script:
// the autopilot's long Beginners run (four matches, 40 rounds, 528 keys), in
// queue pacing with no outputs, in matches per second of CPU time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>

#include "bench/string_sink.hpp"
#include "hosts/headless/headless.hpp"
#include "media/replay_file.hpp"

namespace plix {
namespace {

constexpr double kMatches = 4;
// PLIX_SOURCE_DIR must expand to a string literal, since the path is formed by joining adjacent
// literals at compile time.
constexpr const char* kKeys = PLIX_SOURCE_DIR "/tests/golden/cases/beginners-level-up/keys";

using bench::StringSink;

HeadlessConfig scriptRun() {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.keysPath = kKeys;
    return config;
}

void BM_KeyScriptRun(benchmark::State& state) {
    const HeadlessConfig config = scriptRun();
    for (auto _ : state) benchmark::DoNotOptimize(runHeadless(config));
    // The library multiplies the value by the iterations and divides by the CPU time: 10
    // iterations in 2 s give 4 * 10 / 2 = 20 matches/s.
    state.counters["matches/s"] =
        benchmark::Counter(kMatches, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KeyScriptRun)->Unit(benchmark::kMillisecond);

void BM_RecordedRun(benchmark::State& state) {
    HeadlessConfig config = scriptRun();
    for (auto _ : state) {
        // A new sink each iteration keeps one run's recording out of the next; config.record must
        // be set again because it points to this iteration's sink.
        StringSink sink;
        config.record = &sink;
        benchmark::DoNotOptimize(runHeadless(config));
    }
    state.counters["matches/s"] =
        benchmark::Counter(kMatches, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordedRun)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
    StringSink sink;
    HeadlessConfig recording = scriptRun();
    recording.record = &sink;
    runHeadless(recording);
    // The recording is made and parsed once, before the loop, so neither counts in the replay's
    // time.
    const auto parsed = parseReplay(sink.text);
    if (!std::holds_alternative<Replay>(parsed)) {
        state.SkipWithError("the recording does not parse");
        return;
    }
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    // Points into `parsed`, which must therefore outlive every run below.
    config.replay = &std::get<Replay>(parsed);
    for (auto _ : state) {
        const RunReport report = runHeadless(config);
        // A replay that departs from its recording is reported as an error, not as a rate.
        if (report.replayDifference) state.SkipWithError(report.replayDifference->c_str());
    }
    state.counters["matches/s"] =
        benchmark::Counter(kMatches, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);

void BM_ParseRecording(benchmark::State& state) {
    StringSink sink;
    HeadlessConfig recording = scriptRun();
    recording.record = &sink;
    runHeadless(recording);
    for (auto _ : state) benchmark::DoNotOptimize(parseReplay(sink.text));
    // Bytes over all iterations: a 50,000-byte recording parsed 1,000 times counts as 50,000,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sink.text.size()));
}
BENCHMARK(BM_ParseRecording)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plix
