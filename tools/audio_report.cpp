// Measures the synthesised square wave: for every note the game plays, how far
// below the fundamental its strongest alias lies; the level of steady notes;
// how close three notes come to their pitch; where frame tones start and stop
// against their ticks; how far off centre a run of frame tones sits; what the
// output stage does to each speaker's response; and how many times faster
// than real time the synthesiser renders. A plain, non-band-limited square is
// measured beside it, to show what the analysis would see if the band limit
// were missing. With --wav, the mean of a WAV file the game wrote (16-bit
// mono, its 44-byte header skipped) as well.
//
//   audio_report [--runs N] [--wav FILE]
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/tone_analysis.hpp"
#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/synth.hpp"

namespace {

using plix::NoteQueue;
using plix::Speaker;
using plix::Synth;

using plix::spectrum::kFftSize;
using plix::spectrum::worstAliasDb;

// A steady stretch of one tone, taken well after it started.
std::vector<std::int16_t> steadyTone(std::uint16_t period, std::uint64_t ticks,
                                     Speaker speaker = Speaker::Clean) {
    NoteQueue queue;
    Synth synth;
    synth.setSpeaker(speaker);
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

double rmsDb(const std::vector<std::int16_t>& samples) {
    double squares = 0;
    for (const std::int16_t s : samples) squares += static_cast<double>(s) * s;
    return 20 * std::log10(std::sqrt(squares / static_cast<double>(samples.size())) / 32768.0);
}

double peakDb(const std::vector<std::int16_t>& samples) {
    int peak = 1;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return 20 * std::log10(peak / 32768.0);
}

// The first sample at which two renderings part; their size when they never do.
std::size_t firstDifference(const std::vector<std::int16_t>& a,
                            const std::vector<std::int16_t>& b) {
    const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(parted.first - a.begin());
}

// Where a frame tone of `note` queued at `tick` is heard to start and stop,
// each against the first sample of its tick: the frame tone against silence
// (start) and against the same tone held on (stop). 0 and 0 is tick-exact.
std::pair<long, long> edgeOffsets(int note, std::uint64_t tick, Speaker speaker) {
    const auto render = [&](std::uint16_t ticksOfTone, bool sound) {
        NoteQueue queue;
        Synth synth;
        synth.setSpeaker(speaker);
        std::vector<std::int16_t> out;
        synth.renderToTick(queue, tick, out);
        if (sound) queue.append({ticksOfTone, plix::notePeriod(note)});
        synth.renderToTick(queue, tick + 40, out);
        return out;
    };
    const std::vector<std::int16_t> frame = render(6, true);
    const auto start = static_cast<long>(firstDifference(frame, render(6, false)));
    const auto stop = static_cast<long>(firstDifference(frame, render(30, true)));
    return {start - static_cast<long>(Synth::tickStartSample(tick)),
            stop - static_cast<long>(Synth::tickStartSample(tick + 6))};
}

// The mean of a run of frame tones as the game plays them (N1 to N50, each
// for 30 frames of 6 ticks of tone and 2 of silence), in % of full scale.
double frameToneMeanPercent(Speaker speaker) {
    NoteQueue queue;
    Synth synth;
    synth.setSpeaker(speaker);
    std::vector<std::int16_t> out;
    double sum = 0;
    std::size_t count = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        const int note = 1 + frame / 30 % 50;
        queue.append({6, plix::notePeriod(note)});
        queue.append({2, 0});
        synth.renderToTick(queue, synth.ticks() + 8, out);
        for (const std::int16_t s : out) sum += s;
        count += out.size();
        out.clear();
    }
    return 100.0 * sum / static_cast<double>(count) / 32768.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::string wavPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--wav") wavPath = argv[i + 1];
    }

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

    std::printf("Level of steady notes at full volume, dBFS (mean level / peak)\n");
    std::printf("speaker   N1             N15            N34            N50            N74\n");
    for (const Speaker speaker : {Speaker::Clean, Speaker::Classic}) {
        std::printf("%-8s", speaker == Speaker::Clean ? "clean" : "classic");
        for (const int note : {1, 15, 34, 50, 74}) {
            const std::vector<std::int16_t> tone =
                steadyTone(plix::notePeriod(note), 1000, speaker);
            std::printf("  %6.2f/%6.2f", rmsDb(tone), peakDb(tone));
        }
        std::printf("\n");
    }
    std::printf("\n");

    std::printf(
        "Frame tone edges against their ticks, in samples (start, stop; 0 is tick-exact)\n");
    bool exact = true;
    for (const Speaker speaker : {Speaker::Clean, Speaker::Classic}) {
        std::printf("%-8s", speaker == Speaker::Clean ? "clean" : "classic");
        for (const int note : {1, 15, 34, 50}) {
            for (const std::uint64_t tick : {std::uint64_t{1}, std::uint64_t{1000}}) {
                const auto [start, stop] = edgeOffsets(note, tick, speaker);
                exact = exact && start == 0 && stop == 0;
                std::printf("  N%d@%llu %+ld %+ld", note, static_cast<unsigned long long>(tick),
                            start, stop);
            }
        }
        std::printf("\n");
    }
    std::printf("every edge on its tick: %s\n\n", exact ? "yes" : "NO");

    std::printf(
        "Centre of 1500 frame tones N1..N50 (%% of full scale): clean %+.4f, classic %+.4f\n",
        frameToneMeanPercent(Speaker::Clean), frameToneMeanPercent(Speaker::Classic));
    if (!wavPath.empty()) {
        std::ifstream file(wavPath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
            sum += static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                             static_cast<std::uint8_t>(bytes[at + 1]) << 8);
            ++count;
        }
        if (count == 0) {
            std::printf("%s: no samples\n", wavPath.c_str());
        } else {
            std::printf("%s: mean %+.4f %% of full scale over %.1f s\n", wavPath.c_str(),
                        100.0 * sum / static_cast<double>(count) / 32768.0,
                        static_cast<double>(count) / Synth::kSampleRate);
        }
    }
    std::printf("\n");

    std::printf("Output stage response to a steady sine, dB\n");
    std::printf("speaker     20 Hz   65 Hz  147 Hz  440 Hz 1109 Hz 4435 Hz 7902 Hz\n");
    for (const Speaker speaker : {Speaker::Clean, Speaker::Classic}) {
        std::printf("%-8s", speaker == Speaker::Clean ? "clean" : "classic");
        for (const double hertz : {20.0, 65.0, 147.0, 440.0, 1109.0, 4435.0, 7902.0}) {
            plix::OutputStage stage(speaker);
            double in = 0;
            double out = 0;
            for (int i = 0; i < 2 * Synth::kSampleRate; ++i) {
                const double x = std::sin(2 * std::numbers::pi * hertz * i / Synth::kSampleRate);
                const double y = stage.filter(x);
                if (i >= Synth::kSampleRate) {
                    in += x * x;
                    out += y * y;
                }
            }
            std::printf(" %7.2f", 10 * std::log10(out / in));
        }
        std::printf("\n");
    }
    std::printf("\n");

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

    // The lowest note, and the highest, whose edges come closest together:
    // the dearest case, every edge costing the same. The frame-tone mix is
    // what the game sounds during play.
    std::vector<double> lowest;
    std::vector<double> highest;
    std::vector<double> frames;
    for (int run = 0; run < runs; ++run) {
        lowest.push_back(realTimeRatio(
            [](NoteQueue& q) {
                if (q.idle()) q.append({65535, plix::notePeriod(1)});
            },
            20.0));
        highest.push_back(realTimeRatio(
            [](NoteQueue& q) {
                if (q.idle()) q.append({65535, plix::notePeriod(84)});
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
    std::printf("steady N1, the lowest note: %.0fx real time\n", median(lowest));
    std::printf("steady N84, the most edges: %.0fx real time\n", median(highest));
    std::printf("frame tones N1..N50, 6+2 ticks: %.0fx real time\n", median(frames));
    return 0;
}
