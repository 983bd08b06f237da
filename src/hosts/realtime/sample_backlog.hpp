// Samples on their way to a sound device that plays only what it is given:
// a replayed run renders ahead of real time (a recorded wait that the
// virtual clock passes in one step is seconds of silence at once), so what
// the device has not yet been given waits here, long silences as their
// length alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/synth.hpp"

namespace plix::realtime {

// The samples not yet given to the device, in order: runs of sound, and
// runs of silence kept as their length.
class SampleBacklog {
  public:
    // The most sound it holds: past it the oldest goes (a device that has
    // stopped taking samples).
    static constexpr std::uint64_t kMostSoundSamples = 10ULL * Synth::kSampleRate;

    void append(std::span<const std::int16_t> samples);
    // Moves up to `count` samples from the front to the end of `out`.
    void takeFront(std::uint64_t count, std::vector<std::int16_t>& out);
    std::uint64_t size() const { return soundSamples_ + silentSamples_; }
    void clear();

  private:
    // A run: `silent` zeros, or the samples of `sound`.
    struct Run {
        std::uint64_t silent = 0;
        std::vector<std::int16_t> sound;
    };
    std::vector<Run> runs_;  // from runs_[first_] on
    std::size_t first_ = 0;
    std::uint64_t firstTaken_ = 0;   // of the first run
    std::size_t trailingZeros_ = 0;  // that end the last run of sound
    std::uint64_t soundSamples_ = 0;
    std::uint64_t silentSamples_ = 0;
};

}  // namespace plix::realtime
