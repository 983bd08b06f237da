// Measures the synthesised square wave: for every note the game plays, how far
// below the fundamental its strongest alias lies; how close three notes come
// to their pitch; and how many times faster than real time the synthesiser
// renders. A plain, non-band-limited square is measured beside it, to show
// what the analysis would see if the band limit were missing.
//
//   audio_report [--runs N]
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/tone_analysis.hpp"
#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/synth.hpp"

namespace {

using plix::NoteQueue;
using plix::Synth;

using plix::spectrum::kFftSize;
using plix::spectrum::worstAliasDb;

// A steady stretch of one tone, taken well after it started.
std::vector<std::int16_t> steadyTone(std::uint16_t period, std::uint64_t ticks) {
    NoteQueue queue;
    Synth synth;
    queue.append({65535, period});
    std::vector<std::int16_t> out;
    synth.renderToTick(queue, 300, out);
    out.clear();
    synth.renderToTick(queue, 300 + ticks, out);
    return out;
}

// The same tone with hard edges, sampled without any band limit.
std::vector<std::int16_t> naiveSquare(std::uint16_t period, std::size_t count) {
    std::vector<std::int16_t> out(count);
    const std::uint64_t cycle = 2ULL * period * Synth::kSampleRate;
    std::uint64_t phase = 0;
    for (auto& sample : out) {
        sample = phase < cycle / 2 ? 6975 : -6975;
        phase = (phase + 2ULL * plix::kTimerHz) % cycle;
    }
    return out;
}

// Pitch of a whole stretch from its rising zero crossings.
double measuredHertz(const std::vector<std::int16_t>& s) {
    return plix::spectrum::measuredHertz(s, 0, s.size());
}

double cents(double measured, double reference) {
    return 1200 * std::log2(measured / reference);
}

// Seconds of sound per second of CPU for one way of filling the queue,
// rendered in buffers of 1024 samples as the audio callback does.
template <typename Fill>
double realTimeRatio(Fill fill, double seconds) {
    NoteQueue queue;
    Synth synth;
    std::vector<std::int16_t> buffer(1024);
    const std::size_t total = static_cast<std::size_t>(seconds * Synth::kSampleRate);
    const std::clock_t start = std::clock();
    for (std::size_t done = 0; done < total; done += buffer.size()) {
        fill(queue);
        synth.render(queue, buffer);
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return seconds / std::max(cpu, 1e-9);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));

    std::printf("Worst alias against the fundamental (FFT of %zu samples, Blackman-Harris)\n",
                kFftSize);
    std::printf("note    Hz  period  band-limited dB  plain square dB\n");
    double worstOverall = -1000;
    int worstNote = 0;
    for (int note = 1; note <= 74; ++note) {
        const std::uint16_t period = plix::notePeriod(note);
        const double hertz = static_cast<double>(plix::kTimerHz) / period;
        const double limited = worstAliasDb(steadyTone(period, 420), hertz);
        const double plain = worstAliasDb(naiveSquare(period, kFftSize), hertz);
        std::printf("N%-3d %6d  %6u  %15.1f  %15.1f\n", note, plix::noteFrequency(note), period,
                    limited, plain);
        if (limited > worstOverall) {
            worstOverall = limited;
            worstNote = note;
        }
    }
    std::printf("worst of N1..N74: %.1f dB (N%d)\n\n", worstOverall, worstNote);

    std::printf("Peak level at full volume, dBFS:");
    for (const int note : {1, 34, 50, 74}) {
        const std::vector<std::int16_t> tone = steadyTone(plix::notePeriod(note), 1000);
        int peak = 0;
        for (const std::int16_t sample : tone) peak = std::max(peak, std::abs(int{sample}));
        std::printf("  N%d %.2f", note, 20 * std::log10(peak / 32768.0));
    }
    std::printf("\n\n");

    std::printf("Pitch (zero crossings over 10 s)\n");
    std::printf("note  measured Hz  generator Hz  cents  nominal Hz  cents\n");
    for (const int note : {34, 50, 74}) {
        const std::uint16_t period = plix::notePeriod(note);
        const double generator = static_cast<double>(plix::kTimerHz) / period;
        const double nominal = plix::noteFrequency(note);
        const double measured = measuredHertz(steadyTone(period, 5826));
        std::printf("N%-3d %12.4f  %12.4f  %+5.3f  %10.0f  %+5.2f\n", note, measured, generator,
                    cents(measured, generator), nominal, cents(measured, nominal));
    }
    std::printf("\n");

    // The lowest note carries the most harmonics: the dearest case. The
    // frame-tone mix is what the game sounds during play.
    std::vector<double> lowest;
    std::vector<double> frames;
    for (int run = 0; run < runs; ++run) {
        lowest.push_back(realTimeRatio(
            [](NoteQueue& q) {
                if (q.idle()) q.append({65535, plix::notePeriod(1)});
            },
            20.0));
        int tone = 1;
        frames.push_back(realTimeRatio(
            [&tone](NoteQueue& q) {
                while (q.waiting() < NoteQueue::kCapacity - 1) {
                    q.append({6, plix::notePeriod(tone)});
                    q.append({2, 0});
                    tone = tone % 50 + 1;
                }
            },
            20.0));
    }
    std::printf("Synthesis speed, seconds of sound per CPU second (median of %d runs of 20 s)\n",
                runs);
    std::printf("steady N1, the most harmonics: %.0fx real time\n", median(lowest));
    std::printf("frame tones N1..N50, 6+2 ticks: %.0fx real time\n", median(frames));
    return 0;
}
