// The square wave as heard: tick boundaries on the sample clock, pitch,
// exact tone and rest lengths, level, and the band limit.
#include "machine/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

#include "analysis/tone_analysis.hpp"
#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/recording_sink.hpp"

namespace plix {
namespace {

// Appends a music string's entries straight to the queue, as Play does while
// the queue has room.
struct QueueSink final : EntrySink {
    explicit QueueSink(NoteQueue& q) : queue(q) {}
    void addEntry(NoteEntry entry) override { queue.append(entry); }
    NoteQueue& queue;
};

void play(NoteQueue& queue, std::string_view text) {
    MusicSettings settings = test::gameSettings();
    QueueSink sink(queue);
    interpretMusic(text, settings, sink);
}

TEST(SynthClock, TickStartsAtTheFlooredSample) {
    EXPECT_EQ(Synth::tickStartSample(0), 0u);
    EXPECT_EQ(Synth::tickStartSample(1), 82u);  // 82.39
    EXPECT_EQ(Synth::tickStartSample(6), 494u);
    EXPECT_EQ(Synth::tickStartSample(8), 659u);
    // One second of timer periods is exactly 2048 x 48000 samples' worth.
    EXPECT_EQ(Synth::tickStartSample(1193182), 98304000u);
    // Far into a run the split arithmetic still agrees with the plain product.
    for (const std::uint64_t tick :
         {std::uint64_t{1193181}, std::uint64_t{987654321}, std::uint64_t{187000000000}}) {
        EXPECT_EQ(Synth::tickStartSample(tick), tick * 98304000u / 1193182u) << tick;
    }
    for (std::uint64_t tick = 0; tick < 5000; ++tick) {
        const std::uint64_t length =
            Synth::tickStartSample(tick + 1) - Synth::tickStartSample(tick);
        ASSERT_TRUE(length == 82 || length == 83) << tick;
    }
}

TEST(SynthTiming, FrameToneSoundsSixTicksThenTwoSilent) {
    for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}}) {
        NoteQueue queue;
        Synth synth;
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, start, out);
        play(queue, "N50");
        synth.renderToTick(queue, start + 20, out);
        ASSERT_EQ(out.size(), Synth::tickStartSample(start + 20));

        const std::size_t toneStart = Synth::tickStartSample(start);
        const std::size_t toneEnd = Synth::tickStartSample(start + 6);
        const std::size_t restEnd = Synth::tickStartSample(start + 8);
        const auto silent = [&](std::size_t from, std::size_t to) {
            return std::all_of(out.begin() + from, out.begin() + to, [](auto s) { return s == 0; });
        };
        EXPECT_TRUE(silent(0, toneStart)) << start;
        EXPECT_NE(out[toneStart], 0) << start;
        EXPECT_NE(out[toneEnd - 1], 0) << start;
        // No stretch of silence inside the tone.
        for (std::size_t i = toneStart; i + 1 < toneEnd; ++i) {
            ASSERT_FALSE(out[i] == 0 && out[i + 1] == 0) << start << " at " << i;
        }
        EXPECT_TRUE(silent(toneEnd, out.size())) << start;
        EXPECT_EQ(restEnd - toneEnd,
                  Synth::tickStartSample(start + 8) - Synth::tickStartSample(start + 6));
        EXPECT_TRUE(queue.idle());
        EXPECT_EQ(synth.ticks(), start + 20);
    }
}

TEST(SynthTiming, RestIsSilentForEightTicksAndKeepsThePlayerBusy) {
    NoteQueue queue;
    Synth synth;
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 10, out);
    play(queue, "N0N50");
    synth.renderToTick(queue, 17, out);
    EXPECT_FALSE(queue.idle());
    EXPECT_EQ(queue.soundingPeriod(), 0);
    synth.renderToTick(queue, 18, out);
    EXPECT_EQ(queue.soundingPeriod(), notePeriod(50));
    ASSERT_EQ(out.size(), Synth::tickStartSample(18));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto s) { return s == 0; }));
}

TEST(SynthPitch, SoundsTheGeneratorFrequency) {
    for (const int note : {1, 34, 50, 74}) {
        NoteQueue queue;
        Synth synth;
        queue.append({60000, notePeriod(note)});
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, 1200, out);
        const double expected = 1193182.0 / notePeriod(note);
        EXPECT_NEAR(spectrum::measuredHertz(out, 0, out.size()), expected, expected * 1e-5)
            << "N" << note;
    }
    NoteQueue queue;
    Synth synth;
    queue.append({60000, notePeriod(34)});
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 1200, out);
    EXPECT_NEAR(spectrum::measuredHertz(out, 0, out.size()), 440.0, 0.2);
}

TEST(SynthLevel, PeakNearMinusTwelveDecibelsAndNoOffset) {
    for (const int note : {1, 15, 34, 50, 74, 84}) {
        NoteQueue queue;
        Synth synth;
        queue.append({60000, notePeriod(note)});
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, 5830, out);  // about ten seconds
        const int peak = std::abs(*std::max_element(
            out.begin(), out.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
        const double peakDb = 20 * std::log10(peak / 32768.0);
        EXPECT_GT(peakDb, -13.0) << "N" << note;
        EXPECT_LT(peakDb, -11.0) << "N" << note;
        // Over whole cycles, from one rising edge to the last one.
        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i - 1] <= 0 && out[i] > 0) (first == 0 ? first : last) = i;
        }
        const double mean =
            std::accumulate(out.begin() + first, out.begin() + last, 0.0) / (last - first);
        EXPECT_LT(std::abs(mean), 2.0) << "N" << note;
    }
}

TEST(SynthLevel, VolumeScalesThePeak) {
    const auto peakAt = [](int volume) {
        NoteQueue queue;
        Synth synth;
        synth.setVolume(volume);
        queue.append({600, notePeriod(34)});
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, 600, out);
        int peak = 0;
        for (const auto s : out) peak = std::max(peak, std::abs(int{s}));
        return peak;
    };
    const int full = peakAt(100);
    EXPECT_NEAR(peakAt(50), full / 2.0, 1.0);
    EXPECT_EQ(peakAt(0), 0);
    EXPECT_EQ(peakAt(-5), 0);
    EXPECT_EQ(peakAt(250), full);
}

TEST(SynthRender, BuffersOfAnySizeMatchRenderingToTicks) {
    const auto fill = [](NoteQueue& queue) {
        play(queue, "N0N50N62N1L1N15L64N74");
        queue.append({3, 0});
        queue.append({5, notePeriod(40)});  // a tone straight after a tone
        queue.append({5, notePeriod(41)});
    };
    NoteQueue reference;
    fill(reference);
    Synth byTicks;
    std::vector<std::int16_t> expected;
    byTicks.renderToTick(reference, 700, expected);

    for (const std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{82},
                                     std::size_t{83}, std::size_t{480}, std::size_t{4096}}) {
        NoteQueue queue;
        fill(queue);
        Synth synth;
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> chunk(buffer);
        while (out.size() < expected.size()) {
            synth.render(queue, chunk);
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        out.resize(expected.size());
        EXPECT_EQ(out, expected) << "buffers of " << buffer;
        EXPECT_TRUE(queue.idle());
    }
}

// The strongest component that is no harmonic of the tone, in dB against the
// fundamental, over a Blackman-Harris window (side lobes below -92 dB).
double worstAliasDb(int note) {
    NoteQueue queue;
    Synth synth;
    queue.append({60000, notePeriod(note)});
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 500, out);
    out.clear();
    synth.renderToTick(queue, 500 + spectrum::kFftSize / 82 + 2, out);
    return spectrum::worstAliasDb(out, 1193182.0 / notePeriod(note));
}

TEST(SynthBandLimit, AliasesStayFortyDecibelsDown) {
    // The highest cue note folds the most; the lowest note has the most harmonics.
    for (const int note : {1, 34, 50, 74}) {
        EXPECT_LT(worstAliasDb(note), -40.0) << "N" << note;
    }
}

}  // namespace
}  // namespace plix
