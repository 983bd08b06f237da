// Square-wave synthesis from the note player, at 48 000 samples per second.
//
// The synthesiser is the note player's clock wherever real sound is made: it
// ticks the queue at exactly the sample where each tick begins (tick T begins
// at sample floor(T x 2048 x 48000 / 1193182), computed from T with integer
// arithmetic, so nothing drifts), and renders the tone the player is sounding.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/note_queue.hpp"

namespace plix {

class Synth {
  public:
    static constexpr int kSampleRate = 48000;

    // First sample of tick `tick`.
    static std::uint64_t tickStartSample(std::uint64_t tick);

    // Volume 0..100; the default gives a peak near -12 dBFS.
    void setVolume(int percent);

    // Renders out.size() samples, ticking `queue` at every tick boundary the
    // samples cross (the tick starting at sample k is applied before sample k).
    void render(NoteQueue& queue, std::span<std::int16_t> out);

    // Renders up to the start of tick `tick` and applies every tick boundary up
    // to and including it, appending the samples to `out`.
    void renderToTick(NoteQueue& queue, std::uint64_t tick, std::vector<std::int16_t>& out);

    // Ticks applied so far, and samples rendered so far.
    std::uint64_t ticks() const { return ticks_; }
    std::uint64_t samples() const { return samples_; }

  private:
    // Renders `out` with the tone of `period` (0: silence), carrying the
    // oscillator's phase across calls.
    void renderSpan(std::uint16_t period, std::span<std::int16_t> out);
    // Sets the oscillator to a new period: a tone after silence starts on its
    // rising edge, a tone after another tone keeps its place in the cycle.
    void tune(std::uint16_t period);

    std::uint64_t ticks_ = 0;
    std::uint64_t samples_ = 0;
    int volume_ = 100;
    // The oscillator: the period it sounds (0: silent), its phase as the exact
    // fraction phase_ / cycle_ of one cycle, the phase step per sample and the
    // number of odd harmonics below the band limit.
    std::uint16_t period_ = 0;
    std::uint64_t phase_ = 0;
    std::uint64_t cycle_ = 1;
    std::uint64_t step_ = 0;
    int harmonics_ = 0;
};

}  // namespace plix
