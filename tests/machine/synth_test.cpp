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
#include <optional>
#include <span>
#include <string>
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

// After a tone the output stage only fades: every sample from `from` on has
// the sign of the first (or is zero) and is no larger than the one before,
// and the output is exactly zero again well before the end.
::testing::AssertionResult fadesOut(const std::vector<std::int16_t>& out, std::size_t from) {
    const int sign = out[from] > 0 ? 1 : -1;
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i] * sign < 0) return ::testing::AssertionFailure() << "sign changes at " << i;
        if (i > from && std::abs(out[i]) > std::abs(out[i - 1])) {
            return ::testing::AssertionFailure() << "grows at " << i;
        }
    }
    if (out.back() != 0) return ::testing::AssertionFailure() << "still " << out.back();
    return ::testing::AssertionSuccess();
}

TEST(SynthTiming, FrameToneSoundsSixTicksThenFadesOut) {
    for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}}) {
        // The frame tone, and the same tone held on: they part exactly where
        // the frame tone's six ticks end.
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> held;
        for (auto* samples : {&out, &held}) {
            NoteQueue queue;
            Synth synth;
            synth.renderToTick(queue, start, *samples);
            if (samples == &out) {
                play(queue, "N50");
            } else {
                queue.append({20, notePeriod(50)});
            }
            synth.renderToTick(queue, start + 200, *samples);
            ASSERT_EQ(samples->size(), Synth::tickStartSample(start + 200));
            EXPECT_TRUE(queue.idle());
            EXPECT_EQ(synth.ticks(), start + 200);
        }

        const std::size_t toneStart = Synth::tickStartSample(start);
        const std::size_t toneEnd = Synth::tickStartSample(start + 6);
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + toneStart, [](auto s) {
            return s == 0;
        })) << start;
        EXPECT_NE(out[toneStart], 0) << start;
        // No stretch of silence inside the tone.
        for (std::size_t i = toneStart; i + 1 < toneEnd; ++i) {
            ASSERT_FALSE(out[i] == 0 && out[i + 1] == 0) << start << " at " << i;
        }
        const auto parted = std::mismatch(out.begin(), out.end(), held.begin());
        EXPECT_EQ(parted.first - out.begin(), static_cast<std::ptrdiff_t>(toneEnd)) << start;
        EXPECT_TRUE(fadesOut(out, toneEnd)) << start;
    }
}

TEST(SynthTiming, AToneStartsOnItsTickWhileTheLastOneFades) {
    // Two frame tones eight ticks apart, and the first alone: the output is
    // the same until the second tone's first sample, never sooner.
    std::vector<std::int16_t> both;
    std::vector<std::int16_t> first;
    for (auto* samples : {&both, &first}) {
        NoteQueue queue;
        Synth synth;
        play(queue, samples == &both ? "N3N0N40" : "N3");
        synth.renderToTick(queue, 40, *samples);
    }
    const auto parted = std::mismatch(both.begin(), both.end(), first.begin());
    EXPECT_EQ(parted.first - both.begin(), static_cast<std::ptrdiff_t>(Synth::tickStartSample(16)));
    // The first tone's fade was still under way there.
    EXPECT_NE(first[Synth::tickStartSample(16) - 1], 0);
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

// Ten seconds of one steady tone.
std::vector<std::int16_t> steadyTone(int note, Speaker speaker = Speaker::Clean) {
    NoteQueue queue;
    Synth synth;
    synth.setSpeaker(speaker);
    queue.append({60000, notePeriod(note)});
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 5830, out);
    return out;
}

double decibels(double level) {
    return 20 * std::log10(level / 32768.0);
}

// The mean level of the second half, in dBFS.
double rmsDb(const std::vector<std::int16_t>& out) {
    double squares = 0;
    for (std::size_t i = out.size() / 2; i < out.size(); ++i)
        squares += static_cast<double>(out[i]) * out[i];
    return decibels(std::sqrt(squares / static_cast<double>(out.size() - out.size() / 2)));
}

TEST(SynthLevel, LoudnessOfTheSquareWaveAndNoOffset) {
    // The band-limited square wave's mean level: the centring high-pass
    // lowers only the lowest note, by its slight tilt of the wave.
    const struct {
        int note;
        double squareRmsDb;
    } cases[] = {{1, -13.44}, {15, -13.45}, {34, -13.48}, {50, -13.54}, {74, -13.89}, {84, -14.35}};
    for (const auto& c : cases) {
        const std::vector<std::int16_t> out = steadyTone(c.note);
        EXPECT_NEAR(rmsDb(out), c.squareRmsDb, 0.35) << "N" << c.note;
        // The tilt raises the peaks of low notes; never near clipping.
        const int peak = std::abs(*std::max_element(
            out.begin(), out.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
        EXPECT_LT(decibels(peak), -8.0) << "N" << c.note;
        if (c.note >= 34) {
            EXPECT_GT(decibels(peak), -13.0) << "N" << c.note;
            EXPECT_LT(decibels(peak), -11.0) << "N" << c.note;
        }
        // Over whole cycles, from one rising edge to the last one.
        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i - 1] <= 0 && out[i] > 0) (first == 0 ? first : last) = i;
        }
        const double mean = std::accumulate(out.begin() + first, out.begin() + last, 0.0) /
                            static_cast<double>(last - first);
        EXPECT_LT(std::abs(mean), 2.0) << "N" << c.note;
    }
}

TEST(SynthLevel, FrameTonesStayCentred) {
    // Tone bursts of six ticks start on a rising edge: the low ones are
    // mostly their first half cycle, which alone would sit far above zero.
    for (const Speaker speaker : {Speaker::Clean, Speaker::Classic}) {
        NoteQueue queue;
        Synth synth;
        synth.setSpeaker(speaker);
        std::vector<std::int16_t> out;
        double sum = 0;
        std::size_t count = 0;
        for (int frame = 0; frame < 1500; ++frame) {
            play(queue, "N" + std::to_string(1 + frame / 30 % 50));
            synth.renderToTick(queue, synth.ticks() + 8, out);
            for (const auto s : out) sum += s;
            count += out.size();
            out.clear();
        }
        EXPECT_LT(std::abs(sum / static_cast<double>(count)) / 32768.0, 0.001)
            << static_cast<int>(speaker);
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

// The output stage on its own, sample by sample.
TEST(OutputFilters, TheHighPassPassesAStepAndLetsItFade) {
    // A step of 1000 comes out whole and fades with the pole: e^(-2 pi 20 / 48000) a sample.
    const double pole = std::exp(-2 * std::numbers::pi * 20.0 / 48000);
    const struct {
        int sample;
        double expected;
    } cases[] = {{0, 1000.0},
                 {1, 1000.0 * pole},
                 {382, 1000.0 * std::pow(pole, 382)},  // one time constant, 8 ms: about 1/e
                 {2400, 1000.0 * std::pow(pole, 2400)},
                 {9600, 1000.0 * std::pow(pole, 9600)}};  // 200 ms: far below a sample step
    HighPass filter(20.0);
    std::vector<double> out;
    for (int i = 0; i <= 9600; ++i) out.push_back(filter.filter(1000.0));
    for (const auto& c : cases) {
        EXPECT_NEAR(out[static_cast<std::size_t>(c.sample)], c.expected, 1e-9) << c.sample;
    }
    EXPECT_NEAR(out[382] / 1000.0, std::exp(-1.0), 0.01);
    EXPECT_LT(std::abs(out.back()), 0.5);
    // The step back down: the same fall, and then the filter rests exactly.
    EXPECT_NEAR(filter.filter(0.0), out.back() - 1000.0, 1e-9);
    int restedAfter = 0;
    while (!filter.settled() && restedAfter < 48000) {
        filter.filter(0.0);
        ++restedAfter;
    }
    EXPECT_TRUE(filter.settled());
    EXPECT_LT(restedAfter, 48000 / 4);
}

TEST(OutputFilters, DcLevelFadesToNothing) {
    for (const double level : {-32768.0, -1.0, 0.5, 7000.0}) {
        HighPass filter(20.0);
        double out = 0;
        for (int i = 0; i < 48000; ++i) out = filter.filter(level);
        EXPECT_LT(std::abs(out), 1e-6) << level;
    }
}

// Gain in dB of the output stage for a steady sine of `hertz`.
double stageGainDb(Speaker speaker, double hertz) {
    OutputStage stage(speaker);
    double inSquares = 0;
    double outSquares = 0;
    for (int i = 0; i < 96000; ++i) {
        const double in = std::sin(2 * std::numbers::pi * hertz * i / 48000);
        const double out = stage.filter(in);
        if (i >= 48000) {
            inSquares += in * in;
            outSquares += out * out;
        }
    }
    return 10 * std::log10(outSquares / inSquares);
}

TEST(OutputFilters, CleanAndClassicResponses) {
    const struct {
        Speaker speaker;
        double hertz;
        double gainDb;
    } cases[] = {
        // Clean: centring only, 3 dB down at its corner, flat over the notes.
        {Speaker::Clean, 5, -12.5},
        {Speaker::Clean, 20, -3.0},
        {Speaker::Clean, 65, -0.4},
        {Speaker::Clean, 440, 0.0},
        {Speaker::Clean, 7902, 0.0},
        // Classic: the small cone's bass roll-off and soft highs (the digital
        // one-pole low-pass falls a little more gently than 6 dB an octave).
        {Speaker::Classic, 65, -9.7},
        {Speaker::Classic, 180, -3.0},
        {Speaker::Classic, 1109, -0.2},
        {Speaker::Classic, 6000, -2.7},
        {Speaker::Classic, 12000, -6.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(stageGainDb(c.speaker, c.hertz), c.gainDb, 0.3)
            << static_cast<int>(c.speaker) << " at " << c.hertz << " Hz";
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

// A steady tone of any generator period, from tick 300 on (well after it
// started), for `ticks` ticks.
std::vector<std::int16_t> steadyPeriod(std::uint16_t period, std::uint64_t ticks) {
    NoteQueue queue;
    Synth synth;
    queue.append({60000, period});
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 300, out);
    out.clear();
    synth.renderToTick(queue, 300 + ticks, out);
    return out;
}

// Where each cycle of a low tone rises: the steepest rise in each cycle.
std::vector<std::size_t> risingEdges(const std::vector<std::int16_t>& out, double cycle) {
    std::vector<std::size_t> edges;
    const auto length = static_cast<std::size_t>(cycle);
    for (std::size_t from = 1; from + length <= out.size(); from += length) {
        std::size_t steepest = from;
        for (std::size_t i = from; i < from + length; ++i) {
            if (out[i] - out[i - 1] > out[steepest] - out[steepest - 1]) steepest = i;
        }
        if (edges.empty() || steepest != edges.back()) edges.push_back(steepest);
    }
    return edges;
}

TEST(SynthBandLimit, LowestAndHighestTonesKeepPitchAndStayClean) {
    // The generator's lowest tones (below the lowest note), the highest note
    // and tones far above it, up to just under the band limit.
    for (const std::uint16_t period :
         {std::uint16_t{65535}, std::uint16_t{40000}, std::uint16_t{18356}, std::uint16_t{151},
          std::uint16_t{100}, std::uint16_t{75}}) {
        const double hertz = 1193182.0 / period;
        // Ten seconds of the low tones, enough cycles to time; a second of
        // the high ones.
        const std::vector<std::int16_t> out = steadyPeriod(period, period < 18356 ? 600 : 5830);
        EXPECT_LT(spectrum::worstAliasDb(out, hertz), -90.0) << period;
        if (period < 18356) {
            EXPECT_NEAR(spectrum::measuredHertz(out, 0, out.size()), hertz, hertz * 5e-4) << period;
            continue;
        }
        // Low tones: the centring high-pass lets the plateaus sink toward
        // zero, so the pitch is taken from the edges. Far from an edge the
        // wave only sinks, smoothly: it neither rings nor creeps back.
        const double cycle = 48000.0 / hertz;
        const std::vector<std::size_t> edges = risingEdges(out, cycle);
        ASSERT_GE(edges.size(), 10u) << period;
        const double measured = static_cast<double>(edges.back() - edges.front()) /
                                static_cast<double>(edges.size() - 1);
        EXPECT_NEAR(measured, cycle, cycle * 5e-4) << period;
        for (std::size_t i = edges[1] + 40; i < edges[1] + static_cast<std::size_t>(cycle / 2) - 40;
             ++i) {
            ASSERT_LE(out[i], out[i - 1]) << period << " at " << i;
            ASSERT_GE(out[i], 0) << period << " at " << i;
        }
    }
}

TEST(SynthBandLimit, TonesAtOrAboveTheBandLimitAreSilentAndKeepTheirPlace) {
    // A tone the band limit leaves nothing of is silence, exactly; the tone
    // after it still starts on its tick.
    for (const std::uint16_t period : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{59}}) {
        NoteQueue queue;
        Synth synth;
        queue.append({10, period});
        queue.append({10, notePeriod(50)});
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, 30, out);
        const std::size_t toneStart = Synth::tickStartSample(10);
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + toneStart, [](auto s) {
            return s == 0;
        })) << period;
        EXPECT_NE(out[toneStart], 0) << period;
    }
}

TEST(SynthTiming, ANoteChangeMidCycleKeepsThePlaceInTheCycle) {
    // A tone straight after another goes on from the same fraction of its
    // cycle: its next rising edge comes where that fraction puts it, the
    // first tone having risen half a sample before sample 0.
    const struct {
        int from;
        int to;
    } changes[] = {{1, 74}, {74, 1}, {34, 35}, {50, 20}, {84, 60}, {60, 84}};
    for (const auto& change : changes) {
        const double fromCycle = 48000.0 * notePeriod(change.from) / 1193182.0;
        const double toCycle = 48000.0 * notePeriod(change.to) / 1193182.0;
        for (const std::uint16_t ticks : {std::uint16_t{3}, std::uint16_t{7}, std::uint16_t{12}}) {
            NoteQueue queue;
            Synth synth;
            queue.append({ticks, notePeriod(change.from)});
            queue.append({60, notePeriod(change.to)});
            std::vector<std::int16_t> out;
            synth.renderToTick(queue, ticks + 60u, out);
            const auto at = static_cast<double>(Synth::tickStartSample(ticks));
            const double fraction = std::fmod((at + 0.5) / fromCycle, 1.0);
            // The first rising edge at least a few samples after the change.
            double expected = at + (1.0 - fraction) * toCycle;
            while (expected < at + 4.0) expected += toCycle;
            // The rising zero crossing nearest to it, between samples.
            double nearest = -1e9;
            for (auto i = static_cast<std::size_t>(at) + 1; i < out.size(); ++i) {
                if (out[i - 1] < 0 && out[i] >= 0) {
                    const double crossing = static_cast<double>(i - 1) +
                                            -out[i - 1] / static_cast<double>(out[i] - out[i - 1]);
                    if (std::abs(crossing - expected) < std::abs(nearest - expected)) {
                        nearest = crossing;
                    }
                }
            }
            EXPECT_NEAR(nearest, expected, 0.5)
                << "N" << change.from << " to N" << change.to << " after " << ticks << " ticks";
        }
    }
}

TEST(SynthTiming, SilenceAfterAToneIsExactlyZero) {
    // Whatever the tone and the speaker, the output stage comes to rest
    // exactly within half a second and stays there.
    for (const Speaker speaker : {Speaker::Clean, Speaker::Classic}) {
        for (const std::uint16_t period : {std::uint16_t{65535}, notePeriod(1), notePeriod(50),
                                           notePeriod(84), std::uint16_t{60}}) {
            NoteQueue queue;
            Synth synth;
            synth.setSpeaker(speaker);
            queue.append({7, period});
            queue.append({1200, 0});
            std::vector<std::int16_t> out;
            synth.renderToTick(queue, 1207, out);
            const std::size_t quiet = Synth::tickStartSample(7) + Synth::kSampleRate / 2;
            EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(quiet), out.end(),
                                    [](auto s) { return s == 0; }))
                << static_cast<int>(speaker) << " after period " << period;
        }
    }
}

}  // namespace
}  // namespace plix

namespace plix {
namespace {

// A change of speaker while a tone plays passes from the old speaker's sound
// to the new one's over the fade, each sample between the two as far as it
// has gone (the small speaker's filters, starting from rest, a little off
// it at first), never a jump from the one to the other; once the change has
// passed, the sound is that of a synthesiser that played through the new
// speaker all along.
TEST(SynthSpeaker, AChangeWhileAToneSoundsFadesFromTheOldSpeakerToTheNew) {
    const struct {
        Speaker from;
        Speaker to;
        int off;  // how far from the fade between the two a sample may be
    } cases[] = {{Speaker::Clean, Speaker::Classic, 400}, {Speaker::Classic, Speaker::Clean, 1}};
    constexpr std::size_t kChangeAt = 24000;  // half a second in
    constexpr std::size_t kSamples = 48000;
    constexpr std::size_t kFade = OutputStage::kSpeakerFadeSamples;
    const auto tone = [](Speaker speaker, std::optional<Speaker> later) {
        NoteQueue queue;
        queue.append({60000, notePeriod(33)});
        Synth synth;
        synth.setSpeaker(speaker);
        std::vector<std::int16_t> out(kSamples);
        synth.render(queue, std::span(out).first(kChangeAt));
        if (later) synth.changeSpeaker(*later);
        synth.render(queue, std::span(out).subspan(kChangeAt));
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        const std::vector<std::int16_t> changed = tone(c.from, c.to);
        const std::vector<std::int16_t> before = tone(c.from, std::nullopt);
        const std::vector<std::int16_t> after = tone(c.to, std::nullopt);
        int apart = 0;
        int off = 0;
        for (std::size_t i = 0; i < kFade; ++i) {
            const std::size_t at = kChangeAt + i;
            const double oldShare = static_cast<double>(kFade - i) / kFade;
            const double faded = after[at] + (before[at] - after[at]) * oldShare;
            apart = std::max(apart, std::abs(before[at] - after[at]));
            off = std::max(off, static_cast<int>(std::abs(changed[at] - faded) + 0.5));
        }
        EXPECT_LE(off, c.off);
        // The two speakers part by far more than that.
        EXPECT_GT(apart, 4 * c.off);
        // 50 ms on, the new speaker's sound, to the rounding of a sample.
        for (std::size_t i = kChangeAt + 2400; i < kSamples; ++i) {
            ASSERT_NEAR(changed[i], after[i], 1) << i;
        }
    }
}

}  // namespace
}  // namespace plix
