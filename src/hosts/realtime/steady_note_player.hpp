// The note player's clock where no audio device keeps it: the steady clock.
//
// One tick is 2048 periods of the 1 193 182 Hz timer clock. Elapsed real time
// turns into whole ticks with integer arithmetic from program start, never by
// adding up rounded steps, so the player keeps exactly the pace the sound
// would have had, however long the run.
#pragma once

#include <cstdint>

#include "machine/note_queue.hpp"

namespace plix::realtime {

// Whole ticks that have begun by `nanos` nanoseconds: floor(nanos x 1193182 / (2048 x 10^9)).
std::uint64_t ticksAtNanos(std::uint64_t nanos);
// The first nanosecond at which tick `tick` has begun: ceil(tick x 2048 x 10^9 / 1193182).
std::uint64_t nanosAtTick(std::uint64_t tick);

// Runs a note queue silently on steady time (nanoseconds since program start).
class SteadyNotePlayer {
  public:
    explicit SteadyNotePlayer(NoteQueue& queue) : queue_(queue) {}

    // Takes the queue over at steady time `nanos`, where another clock (an
    // audio device that lost real time) has played it to tick `ticks`: from
    // then on the player's ticks count on from `ticks` as steady time passes.
    void resumeFrom(std::uint64_t nanos, std::uint64_t ticks);
    // Applies every tick that has begun by `nanos`.
    void runUntil(std::uint64_t nanos);
    // Ticks applied so far: the note player's time.
    std::uint64_t ticks() const { return ticks_; }
    // When the sounding entry ends and the next one starts; `nanos` itself
    // (nothing to wait for) when the player is idle.
    std::uint64_t nextStartNanos(std::uint64_t nanos) const;

  private:
    NoteQueue& queue_;
    std::uint64_t ticks_ = 0;
    // Steady time and ticks from which the player counts (program start, or
    // where it took over).
    std::uint64_t originNanos_ = 0;
    std::uint64_t originTicks_ = 0;
};

}  // namespace plix::realtime
