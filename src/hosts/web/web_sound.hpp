// The note player's clock in the browser, and the sound it makes.
//
// The page's steady clock drives the note player: as real time passes, the
// synthesiser renders exactly the samples that time covers, ticking the note
// queue at the sample where each tick begins, and hands them to the page,
// which plays them through Web Audio with a short cushion. Where the page
// has no sound output, the same note player runs silently on the same clock,
// so the game keeps exactly its pace either way. Everything runs on the one
// thread of the page; the audio thread sees only finished samples.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/realtime/sound_clock.hpp"
#include "hosts/realtime/steady_note_player.hpp"
#include "machine/note_queue.hpp"
#include "machine/speaker.hpp"
#include "machine/synth.hpp"

namespace plix::web {

class WebSound final : public realtime::SoundClock {
  public:
    // `audible`: the page has a sound output at Synth::kSampleRate.
    WebSound(NoteQueue& queue, int volumePercent, bool audible, Speaker speaker = Speaker::Clean);

    // Plays (or silently applies) everything up to `nanos` since program start.
    void runUntil(std::uint64_t nanos) override;
    // Ticks of the note player so far.
    std::uint64_t ticks() const override;
    // The steady time at which the note player starts its next entry:
    // when Play should look again at a full queue.
    std::uint64_t nextLookNanos(std::uint64_t nanos) const override;

  private:
    NoteQueue& queue_;
    realtime::SteadyNotePlayer silent_;
    Synth synth_;
    bool audible_;
    std::vector<std::int16_t> chunk_;
};

// Samples whose time has begun by `nanos`: floor(nanos x 48000 / 10^9).
std::uint64_t samplesAtNanos(std::uint64_t nanos);
// The first nanosecond by which sample `sample` has begun.
std::uint64_t nanosAtSample(std::uint64_t sample);

}  // namespace plix::web
