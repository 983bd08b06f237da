// Holds the game thread to the machine time that the machine model charges
// (machine/pacing.hpp), on the steady clock.
//
// Machine time T is due at real time origin + T x 100 / speed. The game
// sleeps while it is ahead of that. Two things move the origin forward:
// a real wait (the note queue had no room, a key wait found no key), which
// must not be made up afterwards by running flat out; and a lag larger than
// kMaxLagNanos (the system stalled, the window was dragged), which is
// forgiven rather than caught up in one burst of frames.
#pragma once

#include <cstdint>

namespace plix::realtime {

class Pacer {
  public:
    // The most the game may run behind and still catch up by running without sleeps.
    static constexpr std::int64_t kMaxLagNanos = 50'000'000;

    // `speedPercent` scales the model: 200 runs it twice as fast.
    explicit Pacer(int speedPercent) : speedPercent_(speedPercent > 0 ? speedPercent : 1) {}

    // Real time (nanoseconds since program start) at which `machineNanos` is due.
    std::int64_t dueAt(std::uint64_t machineNanos) const {
        return origin_ + static_cast<std::int64_t>(machineNanos * 100 / speedPercent_);
    }
    // The game has caught up (or found itself behind) at real time `now`.
    void caughtUp(std::uint64_t machineNanos, std::int64_t now) {
        const std::int64_t lag = now - dueAt(machineNanos);
        if (lag > kMaxLagNanos) origin_ += lag - kMaxLagNanos;
    }
    // The game has been waiting for real until `now`: it goes on from there.
    void waited(std::uint64_t machineNanos, std::int64_t now) {
        const std::int64_t due = dueAt(machineNanos);
        if (due < now) origin_ += now - due;
    }

  private:
    std::uint64_t speedPercent_;
    std::int64_t origin_ = 0;
};

}  // namespace plix::realtime
