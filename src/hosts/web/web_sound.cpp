#include "hosts/web/web_sound.hpp"

#include <algorithm>
#include <span>

#include "hosts/web/web_page.hpp"

namespace plix::web {

namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
constexpr std::uint64_t kRate = Synth::kSampleRate;
// Samples handed to the page at a time: 85 ms, more than the page ever
// waits between two looks at the clock while the game runs.
constexpr std::size_t kChunkSamples = 4096;

}  // namespace

// Both conversions split the dividend into whole seconds and the rest, so no
// product leaves 64 bits however long the run.
std::uint64_t samplesAtNanos(std::uint64_t nanos) {
    return nanos / kNanosPerSecond * kRate + nanos % kNanosPerSecond * kRate / kNanosPerSecond;
}

std::uint64_t nanosAtSample(std::uint64_t sample) {
    return sample / kRate * kNanosPerSecond +
           (sample % kRate * kNanosPerSecond + kRate - 1) / kRate;
}

WebSound::WebSound(NoteQueue& queue, int volumePercent, bool audible, Speaker speaker)
    : queue_(queue), silent_(queue), audible_(audible), chunk_(kChunkSamples) {
    synth_.setVolume(volumePercent);
    synth_.setSpeaker(speaker);
}

void WebSound::runUntil(std::uint64_t nanos) {
    if (!audible_) {
        silent_.runUntil(nanos);
        return;
    }
    const std::uint64_t due = samplesAtNanos(nanos);
    while (synth_.samples() < due) {
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(due - synth_.samples(), kChunkSamples));
        const std::span<std::int16_t> samples(chunk_.data(), count);
        synth_.render(queue_, samples);
        plix_page_audio_push(samples.data(), static_cast<int>(count));
    }
}

std::uint64_t WebSound::ticks() const {
    return audible_ ? synth_.ticks() : silent_.ticks();
}

std::uint64_t WebSound::nextLookNanos(std::uint64_t nanos) const {
    if (!audible_) return silent_.nextStartNanos(nanos);
    const std::uint32_t remaining = queue_.ticksUntilNextStart();
    if (remaining == 0) return nanos;
    // The synthesiser applies the tick that starts at sample k just before
    // rendering sample k, so the next entry has started once sample k is due.
    const std::uint64_t sample = Synth::tickStartSample(synth_.ticks() + remaining);
    return std::max(nanos, nanosAtSample(sample + 1));
}

}  // namespace plix::web
