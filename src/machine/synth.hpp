// Square-wave synthesis from the note player, at 48 000 samples per second.
//
// The synthesiser is the note player's clock wherever real sound is made: it
// ticks the queue at exactly the sample where each tick begins (tick T begins
// at sample floor(T x 2048 x 48000 / 1193182), computed from T with integer
// arithmetic, so nothing drifts), and renders the tone the player is sounding.
//
// The band-limited square wave then passes the output stage: a high-pass
// far below the lowest note keeps the signal centred (the short tone bursts
// of the game, each starting on a rising edge, would otherwise push it off
// centre by their partial cycles), and with Speaker::Classic a small
// speaker's response follows. The stage is linear and runs on every sample,
// silent ones too, so it adds no step of its own where a tone starts or
// stops: a tone's edges are the square wave's, and after a tone the output
// settles back to zero smoothly.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/note_queue.hpp"
#include "machine/speaker.hpp"

namespace plix {

// Filter state this far from zero is no longer heard or even rounded to a
// sample: it is dropped, so a filter comes to rest exactly.
inline constexpr double kFilterRestLevel = 1e-6;

// A one-pole high-pass: y[n] = x[n] - x[n-1] + pole x y[n-1]. A step in
// passes whole and then fades with the filter's time constant; a constant
// input fades to nothing. State that has faded below a millionth of a
// sample step is dropped, so long silences cost nothing.
class HighPass {
  public:
    explicit HighPass(double cornerHz);
    // Defined here so that the synthesiser's per-sample loop inlines it.
    double filter(double input) {
        double output = input - previousInput_ + pole_ * previousOutput_;
        if (input == 0.0 && std::abs(output) < kFilterRestLevel) output = 0.0;
        previousInput_ = input;
        previousOutput_ = output;
        return output;
    }
    bool settled() const { return previousInput_ == 0.0 && previousOutput_ == 0.0; }

  private:
    double pole_;
    double previousInput_ = 0.0;
    double previousOutput_ = 0.0;
};

// A one-pole low-pass: y[n] = y[n-1] + (1 - pole) x (x[n] - y[n-1]).
class LowPass {
  public:
    explicit LowPass(double cornerHz);
    double filter(double input) {
        double output = previousOutput_ + (1.0 - pole_) * (input - previousOutput_);
        if (input == 0.0 && std::abs(output) < kFilterRestLevel) output = 0.0;
        previousOutput_ = output;
        return output;
    }
    bool settled() const { return previousOutput_ == 0.0; }

  private:
    double pole_;
    double previousOutput_ = 0.0;
};

// What follows the square wave: the centring high-pass, and for the classic
// speaker a gentle band of a small cone (bass falls away below kBassHz, the
// highs soften above kTrebleHz, both at 6 dB an octave).
class OutputStage {
  public:
    static constexpr double kCentringHz = 20.0;
    static constexpr double kBassHz = 180.0;
    static constexpr double kTrebleHz = 6000.0;

    // How long a change of speaker takes: 5 ms.
    static constexpr int kSpeakerFadeSamples = 240;

    explicit OutputStage(Speaker speaker = Speaker::Clean);
    double filter(double input) {
        const double centred = centring_.filter(input);
        if (fadeLeft_ > 0) return fadedFilter(centred);
        if (speaker_ == Speaker::Clean) return centred;
        return treble_.filter(bass_.filter(centred));
    }
    // No input has left anything behind: silence stays exactly zero.
    bool settled() const;
    // Another speaker from the next sample on, as a sound already playing
    // goes on: the centring keeps its state, and the output passes from the
    // old speaker's to the new one's over kSpeakerFadeSamples, so the change
    // adds no step of its own.
    void changeSpeaker(Speaker speaker);

  private:
    // A sample while the speakers change: both heard, the new one more and more.
    double fadedFilter(double centred);

    Speaker speaker_;
    int fadeLeft_ = 0;
    HighPass centring_;
    HighPass bass_;
    LowPass treble_;
};

// Where rendered samples go as they are made (a live audio queue).
class SampleSink {
  public:
    virtual void takeSamples(std::span<const std::int16_t> samples) = 0;

  protected:
    ~SampleSink() = default;
};

class Synth {
  public:
    static constexpr int kSampleRate = 48000;

    // First sample of tick `tick`.
    static std::uint64_t tickStartSample(std::uint64_t tick);

    // Volume 0..100; the default gives a peak near -12 dBFS.
    void setVolume(int percent);
    // The output stage after the square wave; set before the first sample.
    void setSpeaker(Speaker speaker) { stage_ = OutputStage(speaker); }
    // The output stage changed while the sound plays (OutputStage::changeSpeaker).
    void changeSpeaker(Speaker speaker) { stage_.changeSpeaker(speaker); }

    // Renders out.size() samples, ticking `queue` at every tick boundary the
    // samples cross (the tick starting at sample k is applied before sample k).
    void render(NoteQueue& queue, std::span<std::int16_t> out);

    // Renders up to the start of tick `tick` and applies every tick boundary up
    // to and including it, appending the samples to `out`.
    void renderToTick(NoteQueue& queue, std::uint64_t tick, std::vector<std::int16_t>& out);

    // Starts the output at tick `tick` of a run already under way (a replay
    // that begins to sound after a seek): the samples count from that tick's
    // first sample, and the tone starts afresh.
    void startAt(std::uint64_t tick);
    // Ticks applied so far, and samples rendered so far.
    std::uint64_t ticks() const { return ticks_; }
    std::uint64_t samples() const { return samples_; }

  private:
    // Renders `out` with the tone of `period` (0: silence) through the
    // output stage, carrying the oscillator's phase across calls.
    void renderSpan(std::uint16_t period, std::span<std::int16_t> out);
    // Sets the oscillator to a new period: a tone after silence starts on its
    // rising edge, a tone after another tone keeps its place in the cycle.
    void tune(std::uint16_t period);
    // Renders `out` as the sum of the tone's few odd harmonics.
    void renderHarmonics(double amplitude, std::span<std::int16_t> out);
    // Moves an inaudible tone's phase on by `samples`, as if it had sounded.
    void advance(std::size_t samples);
    static std::int16_t toSample(double value);

    std::uint64_t ticks_ = 0;
    std::uint64_t samples_ = 0;
    int volume_ = 100;
    OutputStage stage_;
    // The oscillator: the period it sounds (0: silent), its phase as the exact
    // fraction phase_ / cycle_ of one cycle, the phase step per sample, and
    // its odd harmonics below the band limit (counted up to one past the most
    // that are summed).
    std::uint16_t period_ = 0;
    std::uint64_t phase_ = 0;
    std::uint64_t cycle_ = 1;
    std::uint64_t step_ = 0;
    int harmonics_ = 0;
};

}  // namespace plix
