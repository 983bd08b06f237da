// The music player and the square-wave synthesis: music strings interpreted
// into the 256-entry note queue, the note player ticked and the wave
// rendered at 48 000 samples a second, as a headless run that records its
// sound does it. The counter audio_seconds_per_second is seconds of sound
// made per second of CPU time: the ratio to real time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/synth.hpp"

namespace plix {
namespace {

// Plays strings the way Play does in background mode: an entry waits while
// the queue is full, and the note player (the synthesiser) runs meanwhile.
class RecordedPlayer final : public EntrySink {
  public:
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

void runStrings(benchmark::State& state, const std::vector<std::string>& strings) {
    std::uint64_t samples = 0;
    for (auto _ : state) {
        RecordedPlayer player;
        player.samples().reserve(1 << 20);
        for (const std::string& text : strings) player.play(text);
        player.drain();
        samples += player.samples().size();
        benchmark::DoNotOptimize(player.samples().data());
    }
    state.counters["audio_seconds_per_second"] = benchmark::Counter(
        static_cast<double>(samples) / Synth::kSampleRate, benchmark::Counter::kIsRate);
}

void BM_MusicAndSynthesisRound(benchmark::State& state) {
    runStrings(state, roundStrings(2000));
}
BENCHMARK(BM_MusicAndSynthesisRound)->Unit(benchmark::kMillisecond);

// The dearest sound to make: the lowest note held, with the most harmonics
// below the band limit in every sample.
void BM_MusicAndSynthesisLowestNote(benchmark::State& state) {
    runStrings(state, {"O0T32L1MLMBN1N1N1N1"});
}
BENCHMARK(BM_MusicAndSynthesisLowestNote)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plix
