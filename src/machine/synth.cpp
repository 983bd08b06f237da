#include "machine/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

#include "machine/clock.hpp"
#include "machine/music.hpp"

namespace plix {

namespace {

// Samples per tick as a reduced fraction: a tick is 2048 timer periods, so
// tick T begins at sample floor(T x 2048 x 48000 / 1193182).
constexpr std::uint64_t kSampleNumerator = std::uint64_t{kTimerPeriodsPerTick} * Synth::kSampleRate;
constexpr std::uint64_t kSampleGcd = std::gcd(kSampleNumerator, std::uint64_t{kTimerHz});
constexpr std::uint64_t kTickSamplesNum = kSampleNumerator / kSampleGcd;
constexpr std::uint64_t kTickSamplesDen = kTimerHz / kSampleGcd;

// The square wave is band-limited by giving each of its edges the shape of a
// low-pass filtered step instead of a jump: the step response of a
// Kaiser-windowed sinc whose corner lies at kBandLimitHz, that spans
// kEdgeReach samples either side of the edge and is 110 dB down above
// Nyquist's 24 kHz, so next to nothing folds back into the audible band. The
// ideal square plus, at each edge within reach, the difference between the
// smooth step and the jump gives the band-limited wave at any exact phase;
// its cost per sample is the number of edges within reach, so it no longer
// grows as notes get lower.
constexpr double kBandLimitHz = 20000.0;
constexpr int kEdgeReach = 32;
constexpr double kKaiserBeta = 11.2;
// Table points per sample of the smooth step, read with linear interpolation
// (its error stays below -120 dB of the fundamental).
constexpr int kStepPointsPerSample = 512;
constexpr int kStepPoints = kEdgeReach * kStepPointsPerSample;

// High tones have only a few odd harmonics below the band limit, and their
// edges come close together: up to this many harmonics the wave is their sum
// (each a sine turned on by one complex product a sample), which costs less
// than the many edges within reach. Both are the band-limited square.
constexpr int kMostSummedHarmonics = 6;
// Samples whose harmonics are summed in one pass.
constexpr std::size_t kSummedChunk = 128;

// The modified Bessel function I0, by its power series.
double besselI0(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 60 && term > sum * 1e-17; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// The filter's impulse response at `t` samples from its centre (unnormalised).
double edgeKernel(double t) {
    const double cutoff = kBandLimitHz / Synth::kSampleRate;
    const double ratio = t / kEdgeReach;
    if (std::abs(ratio) >= 1.0) return 0.0;
    const double window =
        besselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / besselI0(kKaiserBeta);
    const double angle = 2.0 * std::numbers::pi * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin(angle) / angle;
    return 2.0 * cutoff * sinc * window;
}

// The smooth step before its edge: entry j is the step's value j / 512 of a
// sample before the edge, from one half at the edge down to zero at
// kEdgeReach samples. The step is symmetric about its edge (after the edge it
// is one less the value as far before), and normalised so that it rises by
// exactly one: an edge leaves no offset once it is out of reach.
struct SmoothStep {
    std::array<double, kStepPoints + 2> before{};

    SmoothStep() {
        // Simpson's rule over each table interval, from the far end inwards.
        constexpr double h = 1.0 / kStepPointsPerSample;
        std::vector<double> integral(kStepPoints + 1);
        double sum = 0.0;
        for (int j = kStepPoints; j > 0; --j) {
            const double a = -j * h;
            sum += h / 6.0 * (edgeKernel(a) + 4.0 * edgeKernel(a + h / 2.0) + edgeKernel(a + h));
            integral[static_cast<std::size_t>(j - 1)] = sum;
        }
        // integral[j] holds the area from the far end up to j points before
        // the edge; the area up to the edge is half the whole.
        const double half = integral[0];
        for (int j = 0; j < kStepPoints; ++j) {
            before[static_cast<std::size_t>(j)] =
                0.5 * integral[static_cast<std::size_t>(j)] / half;
        }
        before[kStepPoints] = 0.0;
        before[kStepPoints + 1] = 0.0;
    }
};

const SmoothStep& smoothStep() {
    static const SmoothStep step;
    return step;
}

// The smooth step less the jump, `since` samples after the edge (negative:
// before it): zero far from the edge either way.
inline double stepResidual(const SmoothStep& step, double since) {
    const double distance = std::abs(since) * kStepPointsPerSample;
    const auto index = static_cast<std::size_t>(distance);
    const double fraction = distance - static_cast<double>(index);
    const double before =
        step.before[index] + fraction * (step.before[index + 1] - step.before[index]);
    return since >= 0.0 ? -before : before;
}

// The level of the square wave at full volume: its band-limited edges
// overshoot by about 18 %, which puts the peaks near -12 dBFS (a quarter of
// full scale).
constexpr double kFullVolumeLevel = 32767.0 * 0.2512 / 1.18;

// The pole of a one-pole filter with its corner at `hertz`.
double poleAt(double hertz) {
    return std::exp(-2.0 * std::numbers::pi * hertz / Synth::kSampleRate);
}

}  // namespace

HighPass::HighPass(double cornerHz) : pole_(poleAt(cornerHz)) {}

LowPass::LowPass(double cornerHz) : pole_(poleAt(cornerHz)) {}

OutputStage::OutputStage(Speaker speaker)
    : speaker_(speaker), centring_(kCentringHz), bass_(kBassHz), treble_(kTrebleHz) {}

bool OutputStage::settled() const {
    return centring_.settled() && ((speaker_ == Speaker::Clean && fadeLeft_ == 0) ||
                                   (bass_.settled() && treble_.settled()));
}

void OutputStage::changeSpeaker(Speaker speaker) {
    if (speaker == speaker_) return;
    // The small speaker's filters start from rest: they are heard only as
    // the fade lets them in, and have settled (their slowest within a
    // millisecond) by its end.
    if (speaker == Speaker::Classic) {
        bass_ = HighPass(kBassHz);
        treble_ = LowPass(kTrebleHz);
    }
    speaker_ = speaker;
    fadeLeft_ = kSpeakerFadeSamples;
}

double OutputStage::fadedFilter(double centred) {
    const double classic = treble_.filter(bass_.filter(centred));
    const double now = speaker_ == Speaker::Clean ? centred : classic;
    const double before = speaker_ == Speaker::Clean ? classic : centred;
    const double oldShare = static_cast<double>(fadeLeft_) / kSpeakerFadeSamples;
    --fadeLeft_;
    return now + (before - now) * oldShare;
}

std::int16_t Synth::toSample(double value) {
    // Rounds half away from zero, without a library call per sample.
    const double clamped = std::clamp(value, -32768.0, 32767.0);
    return static_cast<std::int16_t>(clamped >= 0.0 ? static_cast<int>(clamped + 0.5)
                                                    : -static_cast<int>(0.5 - clamped));
}

std::uint64_t Synth::tickStartSample(std::uint64_t tick) {
    // Split the tick count so the product cannot overflow for any run length
    // that fits the result.
    const std::uint64_t whole = tick / kTickSamplesDen;
    const std::uint64_t part = tick % kTickSamplesDen;
    return whole * kTickSamplesNum + part * kTickSamplesNum / kTickSamplesDen;
}

void Synth::setVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
}

void Synth::startAt(std::uint64_t tick) {
    ticks_ = tick;
    samples_ = tickStartSample(tick);
    period_ = 0;
    phase_ = 0;
}

void Synth::render(NoteQueue& queue, std::span<std::int16_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t boundary = tickStartSample(ticks_ + 1);
        if (samples_ == boundary) {
            queue.tick();
            ++ticks_;
            continue;
        }
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(out.size() - done, boundary - samples_));
        // The period is read once per stretch between tick boundaries; an
        // entry the game appends meanwhile is heard from the next stretch.
        renderSpan(queue.soundingPeriod(), out.subspan(done, count));
        done += count;
        samples_ += count;
    }
}

void Synth::renderToTick(NoteQueue& queue, std::uint64_t tick, std::vector<std::int16_t>& out) {
    while (ticks_ < tick) {
        const std::uint64_t boundary = tickStartSample(ticks_ + 1);
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(boundary - samples_));
        renderSpan(queue.soundingPeriod(), std::span(out).subspan(start));
        samples_ = boundary;
        queue.tick();
        ++ticks_;
    }
}

void Synth::tune(std::uint16_t period) {
    if (period == period_) return;
    // Phase is counted in units of 1 / (2 x period x 48000) of a cycle, so one
    // sample moves it by exactly 2 x 1193182 units and half a sample is whole.
    const std::uint64_t cycle = 2ULL * period * kSampleRate;
    if (period_ == 0) {
        // The wave rises half a sample before the tone's first sample, so the
        // first sample already sounds.
        phase_ = kTimerHz;
    } else {
        phase_ = phase_ * period / period_;
    }
    period_ = period;
    cycle_ = cycle;
    step_ = 2ULL * kTimerHz;
    phase_ %= cycle_;
    // Odd harmonics below the band limit, counted as far as one past the
    // most that are summed; none for a tone at or above the band limit.
    const auto limit = static_cast<std::uint64_t>(kBandLimitHz);
    harmonics_ = 0;
    while (harmonics_ <= kMostSummedHarmonics &&
           (2ULL * static_cast<std::uint64_t>(harmonics_) + 1) * kTimerHz < limit * period) {
        ++harmonics_;
    }
}

void Synth::renderSpan(std::uint16_t period, std::span<std::int16_t> out) {
    if (period != 0) tune(period);
    if (period == 0 || harmonics_ == 0) {
        period_ = period;
        // What the output stage still holds from the last tone fades out.
        for (std::int16_t& sample : out) {
            if (stage_.settled()) {
                std::fill(&sample, out.data() + out.size(), std::int16_t{0});
                return;
            }
            sample = toSample(stage_.filter(0.0));
        }
        if (period != 0) advance(out.size());
        return;
    }
    const double amplitude = kFullVolumeLevel * volume_ / 100.0;
    if (harmonics_ <= kMostSummedHarmonics) {
        renderHarmonics(amplitude, out);
        return;
    }
    const SmoothStep& step = smoothStep();
    // Edges fall every half cycle: the rising ones at phase 0, the falling
    // ones at half a cycle. Positions are counted in half cycles from the
    // start of the cycle the sample is in.
    const std::uint64_t halfCycle = cycle_ / 2;
    const double halfCyclesPerUnit = 1.0 / static_cast<double>(halfCycle);
    const double samplesPerHalfCycle = static_cast<double>(halfCycle) / static_cast<double>(step_);
    const double reach = kEdgeReach / samplesPerHalfCycle;
    // Edge numbers are offset by an even count to keep them positive while
    // they are cut to whole numbers (reach stays below 28 half cycles).
    constexpr long kOffset = 64;
    for (std::int16_t& sample : out) {
        const double at = static_cast<double>(phase_) * halfCyclesPerUnit;
        double wave = phase_ < halfCycle ? 1.0 : -1.0;
        const long first = static_cast<long>(at - reach + kOffset) - kOffset + 1;
        const long last = static_cast<long>(at + reach + kOffset) - kOffset;
        for (long edge = first; edge <= last; ++edge) {
            // Rising edges (even) step by +2, falling ones (odd) by -2.
            const double height = 2.0 - 4.0 * static_cast<double>(edge & 1);
            wave +=
                height * stepResidual(step, (at - static_cast<double>(edge)) * samplesPerHalfCycle);
        }
        sample = toSample(stage_.filter(amplitude * wave));
        phase_ += step_;
        if (phase_ >= cycle_) phase_ -= cycle_;
    }
}

void Synth::renderHarmonics(double amplitude, std::span<std::int16_t> out) {
    // A square wave of +-1 is (4 / pi) times the sum of its odd sines, the
    // k-th weighted 1 / (2k + 1).
    const double scale = amplitude * 4.0 / std::numbers::pi;
    const double radiansPerUnit = 2.0 * std::numbers::pi / static_cast<double>(cycle_);
    const std::complex<double> turn = std::polar(1.0, radiansPerUnit * static_cast<double>(step_));
    std::array<double, kSummedChunk> wave{};
    for (std::size_t done = 0; done < out.size(); done += kSummedChunk) {
        const std::size_t count = std::min(kSummedChunk, out.size() - done);
        std::fill(wave.begin(), wave.end(), 0.0);
        // Harmonic 2k + 1 starts at (2k + 1) times the phase and turns by
        // (2k + 1) times the step; both follow from the fundamental's by
        // multiplying on by its square.
        const std::complex<double> start =
            std::polar(1.0, radiansPerUnit * static_cast<double>(phase_));
        const std::complex<double> startSquared = start * start;
        const std::complex<double> turnSquared = turn * turn;
        std::complex<double> at = start;
        std::complex<double> by = turn;
        for (int k = 0; k < harmonics_; ++k) {
            const double weight = scale / (2 * k + 1);
            std::complex<double> z = at;
            for (std::size_t i = 0; i < count; ++i) {
                wave[i] += weight * z.imag();
                z = std::complex<double>(z.real() * by.real() - z.imag() * by.imag(),
                                         z.real() * by.imag() + z.imag() * by.real());
            }
            at *= startSquared;
            by *= turnSquared;
        }
        for (std::size_t i = 0; i < count; ++i) out[done + i] = toSample(stage_.filter(wave[i]));
        phase_ = (phase_ + count * step_) % cycle_;
    }
}

void Synth::advance(std::size_t samples) {
    phase_ = (phase_ + samples % cycle_ * step_) % cycle_;
}

}  // namespace plix
