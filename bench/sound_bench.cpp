// The music player and the square-wave synthesis: music strings interpreted
// into the 256-entry note queue, the note player ticked and the wave
// rendered at 48 000 samples a second, as a headless run that records its
// sound does it. The counter audio_seconds_per_second is seconds of sound
// made per second of CPU time: the ratio to real time. The whole demo's
// notes (every Play of a queue-paced run of the first demo, start-up to the
// next start-up) are rendered for each speaker, the samples written to
// memory as a WAV's are.
//
// And Play itself as the game calls it in a headless run in queue pacing:
// the frame tone and the round-won cue, each Play waiting for the note
// player once the queue is full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/fatal.hpp"
#include "machine/machine.hpp"
#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/pacing.hpp"
#include "machine/synth.hpp"
#include "machine/trace.hpp"

namespace plix {
namespace {

// Plays strings the way Play does in background mode: an entry waits while
// the queue is full, and the note player (the synthesiser) runs meanwhile.
class RecordedPlayer final : public EntrySink {
  public:
    explicit RecordedPlayer(Speaker speaker = Speaker::Clean) { synth_.setSpeaker(speaker); }

    void play(const std::string& text) { interpretMusic(text, settings_, *this); }

    void addEntry(NoteEntry entry) override {
        while (queue_.waiting() >= NoteQueue::kCapacity) renderToNextStart();
        queue_.append(entry);
    }

    // Plays out whatever is queued.
    void drain() {
        while (!queue_.idle()) renderToNextStart();
    }

    std::vector<std::int16_t>& samples() { return samples_; }

  private:
    void renderToNextStart() {
        const std::uint32_t step = queue_.ticksUntilNextStart();
        tick_ += step == 0 ? 1 : step;
        synth_.renderToTick(queue_, tick_, samples_);
    }

    MusicSettings settings_;
    NoteQueue queue_;
    Synth synth_;
    std::uint64_t tick_ = 0;
    std::vector<std::int16_t> samples_;
};

// The sound of a round: frame tones whose note number falls by one each
// frame and jumps at a heading choice, with a turn cue now and then.
std::vector<std::string> roundStrings(int frames) {
    std::vector<std::string> strings{"O0T255L64MSMBN0"};
    int tone = 17;
    std::uint32_t draw = 7;
    for (int frame = 0; frame < frames; ++frame) {
        if (--tone == 0) {
            draw = draw * 1103515245u + 12345u;
            tone = 4 + static_cast<int>((draw >> 16) % 47);
        }
        std::string toneString = "N";
        toneString += std::to_string(tone);
        strings.push_back(std::move(toneString));
        if (frame % 97 == 96) strings.emplace_back("N50N50N50");
    }
    strings.emplace_back("L1N15L64");
    return strings;
}

void runStrings(benchmark::State& state, const std::vector<std::string>& strings,
                Speaker speaker = Speaker::Clean) {
    std::uint64_t samples = 0;
    std::size_t reserve = 1 << 20;
    for (auto _ : state) {
        RecordedPlayer player(speaker);
        player.samples().reserve(reserve);
        for (const std::string& text : strings) player.play(text);
        player.drain();
        samples += player.samples().size();
        reserve = std::max(reserve, player.samples().size());
        benchmark::DoNotOptimize(player.samples().data());
    }
    state.counters["audio_seconds_per_run"] =
        static_cast<double>(samples) / Synth::kSampleRate / static_cast<double>(state.iterations());
    state.counters["audio_seconds_per_second"] = benchmark::Counter(
        static_cast<double>(samples) / Synth::kSampleRate, benchmark::Counter::kIsRate);
}

void BM_MusicAndSynthesisRound(benchmark::State& state) {
    runStrings(state, roundStrings(2000));
}
BENCHMARK(BM_MusicAndSynthesisRound)->Unit(benchmark::kMillisecond);

// The lowest note held: its long plateaus between edges are the cheapest
// samples to make.
void BM_MusicAndSynthesisLowestNote(benchmark::State& state) {
    runStrings(state, {"O0T32L1MLMBN1N1N1N1"});
}
BENCHMARK(BM_MusicAndSynthesisLowestNote)->Unit(benchmark::kMillisecond);

// The highest note held: its edges come closest together, so the most of
// them are within reach of every sample.
void BM_MusicAndSynthesisHighestNote(benchmark::State& state) {
    runStrings(state, {"O0T32L1MLMBN84N84N84N84"});
}
BENCHMARK(BM_MusicAndSynthesisHighestNote)->Unit(benchmark::kMillisecond);

// Collects the music strings of a run's Plays, and stops the run where the
// demo starts up a second time.
class DemoPlays final : public TraceSink {
  public:
    void trace(const TraceEvent& event) override {
        if (event.kind == TraceKind::Start && ++startUps_ == 2) throw RunStop{};
        if (event.kind == TraceKind::Play) strings.emplace_back(event.music);
    }

    std::vector<std::string> strings;

  private:
    int startUps_ = 0;
};

// The Plays of the first demo in a queue-paced headless run.
const std::vector<std::string>& demoStrings() {
    static const std::vector<std::string> strings = [] {
        DemoPlays plays;
        HeadlessConfig config;
        config.pacing = Pacing::Queue;
        HeadlessHost host(config, KeyScript{});
        Machine machine(host, &plays);
        host.start(machine);
        runProgram(machine);
        return plays.strings;
    }();
    return strings;
}

// The whole demo's sound: arg 0 the clean speaker, 1 the classic one.
void BM_SynthesisWholeDemo(benchmark::State& state) {
    const std::vector<std::string>& strings = demoStrings();
    if (strings.empty()) {
        state.SkipWithError("the demo played nothing");
        return;
    }
    runStrings(state, strings, state.range(0) == 0 ? Speaker::Clean : Speaker::Classic);
    state.counters["plays_per_run"] = static_cast<double>(strings.size());
}
BENCHMARK(BM_SynthesisWholeDemo)->ArgName("classic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Plays `text` kPlaysPerIteration times an iteration, on one headless
// machine in queue pacing after the game's music setup (tempo 255, length
// 64, staccato, background: each note is a 6-tick tone and a 2-tick rest).
// At the end the clock and the machine time must be where any correct Play
// puts them: the queue then holds the sounding entry and 256 waiting ones,
// the last 257 entries of the run (129 rests and 128 tones, 1026 ticks), so
// the clock stands at every tick queued less those; and each Play charged
// its call.
void timePlays(benchmark::State& state, const std::string& text) {
    constexpr int kPlaysPerIteration = 1000;
    constexpr std::uint64_t kTicksPerNote = 8;
    constexpr std::uint64_t kTicksStillQueued = 1026;
    // `text` is notes only: one N each.
    const auto notes = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), 'N'));
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    HeadlessHost host(config, KeyScript{});
    Machine machine(host);
    machine.notes.setOneThread();
    host.start(machine);
    machine.play("O0T255L64MSMBN0");
    const std::uint64_t setupTicks = host.now();
    std::uint64_t plays = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPlaysPerIteration; ++i) machine.play(text);
        plays += kPlaysPerIteration;
    }
    // The setup's note 0 is one 8-tick rest, gone long before the end.
    const std::uint64_t queued = kTicksPerNote * (1 + notes * plays);
    if (notes == 0 || 2 * notes * plays <= NoteQueue::kCapacity ||
        host.now() != queued - kTicksStillQueued || setupTicks != 0 ||
        machine.machineNanos() != (plays + 1) * pacing::kPlayCallNanos) {
        state.SkipWithError(("Play left the clock at tick " + std::to_string(host.now()) +
                             " and the machine time at " + std::to_string(machine.machineNanos()))
                                .c_str());
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(plays));
    state.counters["ns_per_play"] = benchmark::Counter(
        static_cast<double>(plays), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlayFrameTone(benchmark::State& state) {
    timePlays(state, "N40");
}
BENCHMARK(BM_PlayFrameTone);

void BM_PlayRoundWonCue(benchmark::State& state) {
    timePlays(state, "N40N74N40N74N40N74N40N74N40N74N40N74");
}
BENCHMARK(BM_PlayRoundWonCue);

}  // namespace
}  // namespace plix
