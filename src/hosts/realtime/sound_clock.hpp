// The note player's clock of a real-time run: whatever plays the note queue
// as steady time passes (an audio device, the page's sound, or the silent
// steady player), as the real-time host sees it.
#pragma once

#include <cstdint>

namespace plix::realtime {

class SoundClock {
  public:
    // Applies (and sounds) everything up to `nanos` of steady time since
    // program start; an audio device that keeps its own time may do nothing.
    virtual void runUntil(std::uint64_t nanos) = 0;
    // Ticks of the note player so far.
    virtual std::uint64_t ticks() const = 0;
    // The steady time by which Play should look again at a full queue
    // (`nanos` is now): when the next entry starts, or soon where the
    // player runs in bursts.
    virtual std::uint64_t nextLookNanos(std::uint64_t nanos) const = 0;
    // The run pauses: the note player stops where it is and the sound fades
    // out; resume goes on from there. (A silent player needs neither: the
    // host's time stands still while it is paused.)
    virtual void pause() {}
    virtual void resume() {}

  protected:
    ~SoundClock() = default;
};

}  // namespace plix::realtime
