#include "machine/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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

// The square wave is built from its odd harmonics up to here: below the
// Nyquist limit of 24 kHz, so nothing folds back into the audible band.
constexpr std::uint64_t kBandLimitHz = 20000;

// Enough odd harmonics for the lowest tone the generator can make (period 65535).
constexpr int kMaxHarmonics = static_cast<int>((kBandLimitHz * 65535 / kTimerHz + 1) / 2 + 1);

// 1 / (2k + 1): the weight of the k-th odd harmonic of a square wave.
constexpr std::array<double, kMaxHarmonics> kOddHarmonicWeights = [] {
    std::array<double, kMaxHarmonics> weights{};
    for (int k = 0; k < kMaxHarmonics; ++k) weights[k] = 1.0 / (2 * k + 1);
    return weights;
}();

// A square wave of +-1 is (4 / pi) times the sum of its weighted odd sines;
// its band-limited form overshoots by about 18 % near every edge. Full volume
// puts that overshoot near -12 dBFS (a quarter of full scale).
constexpr double kSquareScale = 4.0 / std::numbers::pi;
constexpr double kFullVolumeLevel = 32767.0 * 0.2512 / 1.18;

// Filter state this far from zero is no longer heard or even rounded to a
// sample: it is dropped, so a filter comes to rest exactly.
constexpr double kRestLevel = 1e-6;

// The pole of a one-pole filter with its corner at `hertz`.
double poleAt(double hertz) {
    return std::exp(-2.0 * std::numbers::pi * hertz / Synth::kSampleRate);
}

}  // namespace

HighPass::HighPass(double cornerHz) : pole_(poleAt(cornerHz)) {}

double HighPass::filter(double input) {
    double output = input - previousInput_ + pole_ * previousOutput_;
    if (input == 0.0 && std::abs(output) < kRestLevel) output = 0.0;
    previousInput_ = input;
    previousOutput_ = output;
    return output;
}

LowPass::LowPass(double cornerHz) : pole_(poleAt(cornerHz)) {}

double LowPass::filter(double input) {
    double output = previousOutput_ + (1.0 - pole_) * (input - previousOutput_);
    if (input == 0.0 && std::abs(output) < kRestLevel) output = 0.0;
    previousOutput_ = output;
    return output;
}

OutputStage::OutputStage(Speaker speaker)
    : speaker_(speaker), centring_(kCentringHz), bass_(kBassHz), treble_(kTrebleHz) {}

double OutputStage::filter(double input) {
    const double centred = centring_.filter(input);
    if (speaker_ == Speaker::Clean) return centred;
    return treble_.filter(bass_.filter(centred));
}

bool OutputStage::settled() const {
    return centring_.settled() &&
           (speaker_ == Speaker::Clean || (bass_.settled() && treble_.settled()));
}

std::int16_t Synth::toSample(double value) {
    return static_cast<std::int16_t>(std::clamp(std::round(value), -32768.0, 32767.0));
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
    harmonics_ = 0;
    while (harmonics_ < kMaxHarmonics &&
           (2ULL * harmonics_ + 1) * kTimerHz < kBandLimitHz * period) {
        ++harmonics_;
    }
}

void Synth::renderSpan(std::uint16_t period, std::span<std::int16_t> out) {
    if (period == 0) {
        period_ = 0;
        // What the output stage still holds from the last tone fades out.
        for (std::int16_t& sample : out) {
            if (stage_.settled()) {
                std::fill(&sample, out.data() + out.size(), std::int16_t{0});
                return;
            }
            sample = toSample(stage_.filter(0.0));
        }
        return;
    }
    tune(period);
    const double amplitude = kFullVolumeLevel * kSquareScale * volume_ / 100.0;
    const double radiansPerUnit = 2.0 * std::numbers::pi / static_cast<double>(cycle_);
    for (std::int16_t& sample : out) {
        // sin((2k + 1) x) for k = 0, 1, ... by the recurrence
        // sin((2k + 3) x) = 2 cos(2x) sin((2k + 1) x) - sin((2k - 1) x).
        const double sinX = std::sin(radiansPerUnit * static_cast<double>(phase_));
        const double twoCos2X = 2.0 - 4.0 * sinX * sinX;
        double before = -sinX;
        double current = sinX;
        double sum = 0.0;
        for (int k = 0; k < harmonics_; ++k) {
            sum += current * kOddHarmonicWeights[k];
            const double next = twoCos2X * current - before;
            before = current;
            current = next;
        }
        sample = toSample(stage_.filter(amplitude * sum));
        phase_ += step_;
        if (phase_ >= cycle_) phase_ %= cycle_;
    }
}

}  // namespace plix
